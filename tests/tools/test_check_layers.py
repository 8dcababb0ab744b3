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
            ("local and system includes", {"src/platform/a.cpp": '#include "a.h"\n#include <gui/x.h>\n'}, []),
        ]
        for name, files, expected in cases:
            with self.subTest(name):
                problems = check_layers.check(self.tree(files))
                self.assertEqual(len(problems), len(expected), problems)
                for problem, start in zip(problems, expected):
                    self.assertTrue(problem.startswith(start), problem)

    def test_repository_follows_the_order(self):
        self.assertEqual(check_layers.check(ROOT), [])


if __name__ == "__main__":
    unittest.main()
