"""The layer check: a planted include of a later layer fails it, naming the file and line."""
import importlib.machinery
import importlib.util
import pathlib
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
loader = importlib.machinery.SourceFileLoader("check_layers", str(ROOT / "tools" / "check-layers"))
spec = importlib.util.spec_from_loader("check_layers", loader)
check_layers = importlib.util.module_from_spec(spec)
loader.exec_module(check_layers)


class LayerCheckTest(unittest.TestCase):
    def tree(self, files):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        root = pathlib.Path(folder.name)
        for name, text in files.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text)
        return root

    def test_cases(self):
        cases = [
            ("earlier and own layers", {"src/gui/a.cpp": '#include "core/x.h"\n#include "gui/y.h"\n'}, []),
            ("later layer", {"src/core/a.h": '// header\n#include "gui/toolkit/x.h"\n'},
             ['src/core/a.h:2: the core layer includes "gui/toolkit/x.h" of the later layer gui']),
            ("folder outside the order", {"src/extra/a.h": ""},
             ["src/extra: not in the layer order"]),
            ("updater reaching past the platform", {"patcher/a.cpp": '#include "net/x.h"\n'},
             ['patcher/a.cpp:1: patcher includes "net/x.h"']),
            ("local and system includes", {"src/platform/a.cpp": '#include "a.h"\n#include <net/if.h>\n'}, []),
            ("bracketed spelling", {"src/core/a.h": '#include <gui/x.h>\n', "src/gui/x.h": ""},
             ['src/core/a.h:1: the core layer includes "gui/x.h" of the later layer gui']),
            ("relative spellings", {"src/core/a.h": '#include "../gui/x.h"\n#include "./../net/y.h"\n'},
             ['src/core/a.h:1: the core layer includes "../gui/x.h" of the later layer gui',
              'src/core/a.h:2: the core layer includes "./../net/y.h" of the later layer net']),
            ("relative spelling within the layer", {"src/gui/widgets/a.cpp": '#include "../toolkit/x.h"\n'}, []),
            ("updater reaching into src/ by a relative path", {"patcher/a.cpp": '#include "../src/net/x.h"\n'},
             ['patcher/a.cpp:1: patcher includes "../src/net/x.h"']),
        ]
        for name, files, expected in cases:
            with self.subTest(name):
                problems = check_layers.check(self.tree(files))
                self.assertEqual(len(problems), len(expected), problems)
                for problem, start in zip(problems, expected):
                    self.assertTrue(problem.startswith(start), problem)

    def test_repository_follows_the_order(self):
        self.assertEqual(check_layers.check(ROOT), [])

    def test_readme_lists_every_layer_in_order(self):
        text = (ROOT / "README.md").read_text()
        start = text.index("Folders are layers")
        layout = text[start:text.index("A folder includes only", start)]
        present = [name for name in check_layers.LAYERS if (ROOT / "src" / name).is_dir()]
        places = [layout.find(f"`{name}`") for name in present]
        self.assertNotIn(-1, places, [name for name, at in zip(present, places) if at < 0])
        self.assertEqual(places, sorted(places), present)


if __name__ == "__main__":
    unittest.main()
