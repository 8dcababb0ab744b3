#!/usr/bin/env python3
"""Refitter end to end: refitter.exe in a temporary install folder against the patch server of
tests/server. Usage: end_to_end_test.py <refitter executable> [unittest arguments]."""

import gzip
import hashlib
import io
import json
import os
import shutil
import signal
import stat
import subprocess
import sys
import tarfile
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER = os.path.join(HERE, "..", "server", "patch_server.py")
REFITTER = None

OLD_CLIENT = b"#!/bin/sh\necho old > old-client-ran\n"
NEW_CLIENT = b'#!/bin/sh\necho "$#" > client-started\n'
# The script removes its marker when it is done, as delivered scripts must.
SETUP_SCRIPT = b"echo ran > script-ran\nrm -f actions/setup.bat.running\n"


def tar_gz(entries):
    """entries: (name, bytes or None for a folder)."""
    raw = io.BytesIO()
    with tarfile.open(fileobj=raw, mode="w", format=tarfile.USTAR_FORMAT) as archive:
        for name, data in entries:
            info = tarfile.TarInfo(name)
            if data is None:
                info.type = tarfile.DIRTYPE
                info.mode = 0o755
                archive.addfile(info)
            else:
                info.size = len(data)
                info.mtime = 1700000000
                archive.addfile(info, io.BytesIO(data))
    return gzip.compress(raw.getvalue())


def write(path, data, mode=0o644):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as handle:
        handle.write(data)
    os.chmod(path, mode)


def read(path):
    with open(path, "rb") as handle:
        return handle.read()


def adopt_orphans(test):
    """Makes this process the one that the processes its children leave behind are handed to (rather than
    init), for the rest of the test."""
    import ctypes

    libc = ctypes.CDLL(None, use_errno=True)
    pr_set_child_subreaper = 36
    test.assertEqual(libc.prctl(pr_set_child_subreaper, 1, 0, 0, 0), 0)
    test.addCleanup(libc.prctl, pr_set_child_subreaper, 0, 0, 0, 0)


def wait_for_orphans(bound=30.0):
    """Reaps every child this process has left once they have ended; False when one still runs at the bound."""
    deadline = time.monotonic() + bound
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return True
        if pid == 0:
            if time.monotonic() > deadline:
                return False
            time.sleep(0.01)


class PatchServer:
    def __init__(self, folder, *options):
        # Its error output does not go to the test's: a server left behind would hold the runner's pipe open.
        self.process = subprocess.Popen(
            [sys.executable, SERVER, folder, *options], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True
        )
        self.port = int(self.process.stdout.readline().split()[1])
        self.process.stdout.readline()  # the HTTP port
        if "--ftp" in options:
            self.process.stdout.readline()

    def records(self):
        """Every record so far (the server prints them as they happen)."""
        self.process.kill()
        lines = self.process.stdout.read().splitlines()
        self.process.wait()
        return [json.loads(line) for line in lines if line.startswith("{")]

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.process.stdout.close()


# The environment of a run on the console: no display.
CONSOLE = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}


class EndToEnd(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="refitter-e2e-")
        self.install = os.path.join(self.work, "install")
        self.publish = os.path.join(self.work, "publish")
        os.makedirs(self.install)
        os.makedirs(self.publish)
        self.updater = read(REFITTER)
        write(os.path.join(self.install, "refitter.exe"), self.updater, 0o755)
        write(os.path.join(self.install, "Quorvane.exe"), OLD_CLIENT, 0o755)
        self.new_updater = self.updater + b"\nnew updater"
        pub = lambda name, data: write(os.path.join(self.publish, name), data)
        pub("refitter.exe.gz", gzip.compress(self.new_updater))
        pub("Quorvane.exe.gz", gzip.compress(NEW_CLIENT))
        pub("data/a b.txt", b"spaces in the name\n")
        pub("data/c+d.txt", b"a plus in the name\n")
        pub("data/deep/er/x.txt", b"nested\n")
        pub("pack.tar.gz", tar_gz([("pack/", None), ("pack/inner/y.txt", b"from the archive\n")]))
        pub("actions/setup.bat", SETUP_SCRIPT)
        self.servers = []

    def tearDown(self):
        for server in self.servers:
            server.stop()
        shutil.rmtree(self.work, ignore_errors=True)

    def serve(self, *options):
        server = PatchServer(self.publish, *options)
        self.servers.append(server)
        with open(os.path.join(self.install, "refitter.ini"), "w") as ini:
            ini.write("[Refitter]\nurl = 127.0.0.1:%d\n" % server.port)
        return server

    def start_refitter(self, arguments=("-autostart",)):
        """refitter.exe -autostart on the console (no display), its output read as it comes."""
        process = subprocess.Popen(
            ["./refitter.exe", *arguments], cwd=self.install, stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=CONSOLE,
        )
        self.addCleanup(lambda: process.poll() is None and (process.kill(), process.wait()))
        return process

    def finish(self, process, lines, timeout=60):
        """The whole output once the process has ended (killed if it does not end in time)."""
        try:
            return "".join(l for _, l in lines) + process.communicate(timeout=timeout)[0]
        except subprocess.TimeoutExpired:
            process.kill()
            self.fail("refitter did not end: " + "".join(l for _, l in lines) + process.communicate()[0])

    def wait_until(self, condition, what):
        for _ in range(600):
            if condition():
                return
            time.sleep(0.05)
        self.fail(what)

    def run_refitter(self):
        """Runs refitter.exe -autostart; the output of it, of its restarted copy and of the client."""
        process = self.start_refitter()
        output, _ = process.communicate(timeout=180)
        self.assertEqual(process.returncode, 0, output)
        return output

    def read_until(self, process, text, lines):
        """Reads output lines (with the time each came) until one contains text; returns its time."""
        while True:
            line = process.stdout.readline()
            if not line:
                self.fail("%r never came: %s" % (text, "".join(l for _, l in lines)))
            lines.append((time.monotonic(), line))
            if text in line:
                return lines[-1][0]

    def wait_for(self, name):
        # The scripts write one line; the file exists before its line is in it.
        path = os.path.join(self.install, name)
        for _ in range(200):
            if os.path.exists(path):
                content = read(path)
                if content.endswith(b"\n"):
                    return content
            time.sleep(0.05)
        self.fail(name + " never appeared")

    def tree(self):
        found = set()
        for root, folders, files in os.walk(self.install):
            for name in files + folders:
                found.add(os.path.relpath(os.path.join(root, name), self.install))
        return found

    def check_installed(self):
        i = lambda name: os.path.join(self.install, name)
        self.assertEqual(read(i("refitter.exe")), self.new_updater)
        self.assertEqual(read(i("Quorvane.exe")), NEW_CLIENT)
        self.assertEqual(read(i("Quorvane.exe.old")), OLD_CLIENT)
        self.assertTrue(os.stat(i("Quorvane.exe")).st_mode & stat.S_IXUSR)
        self.assertFalse(os.stat(i("data/a b.txt")).st_mode & stat.S_IXUSR)
        self.assertEqual(read(i("data/a b.txt")), b"spaces in the name\n")
        self.assertEqual(read(i("data/c+d.txt")), b"a plus in the name\n")
        self.assertEqual(read(i("data/deep/er/x.txt")), b"nested\n")
        self.assertEqual(read(i("pack/inner/y.txt")), b"from the archive\n")
        leftovers = [p for p in self.tree() if p.endswith((".gz", ".tar", ".tmp"))]
        self.assertEqual(leftovers, [])
        self.assertNotIn("refitter.exe.old", self.tree())  # removed when the new updater started
        cache = read(i("refitter.md5cache")).decode().splitlines()
        self.assertIn("./data/a b.txt", cache)
        at = cache.index("./data/a b.txt")
        self.assertEqual(cache[at + 1], str(int(os.stat(i("data/a b.txt")).st_mtime)))
        self.assertEqual(cache[at + 2], hashlib.md5(b"spaces in the name\n").hexdigest())

    def test_new_installation_is_patched_and_started(self):
        server = self.serve()
        output = self.run_refitter()
        self.assertEqual(self.wait_for("client-started"), b"0\n")  # started without arguments
        self.assertEqual(self.wait_for("script-ran"), b"ran\n")
        self.assertIn("Patcher updated, restarting.", output)
        self.assertIn("Status: Restarting in 5s", output)
        self.assertEqual(output.count("Finished processing script queue."), 1, output)
        self.check_installed()

        exchanges = [r for r in server.records() if "paths" in r]
        # The first process: the updater alone, which it replaces.
        self.assertTrue(exchanges[0]["staged"])
        self.assertIn("refitter.exe", exchanges[0]["paths"])
        self.assertNotIn("Quorvane.exe", exchanges[0]["paths"])
        self.assertEqual([u.rsplit("/", 1)[1] for u in exchanges[0]["queued"]], ["refitter.exe.gz"])
        # The restarted one: the updater twice, then the client, then everything.
        self.assertTrue(all(e["staged"] for e in exchanges[1:4]))
        self.assertNotIn("Quorvane.exe", exchanges[2]["paths"])
        self.assertIn("Quorvane.exe", exchanges[3]["paths"])
        self.assertEqual([u.rsplit("/", 1)[1] for u in exchanges[3]["queued"]], ["Quorvane.exe.gz"])
        self.assertFalse(exchanges[4]["staged"])
        self.assertEqual(sorted(u.split("/", 3)[3] for u in exchanges[4]["queued"]),
                         ["actions/setup.bat", "data/a b.txt", "data/c+d.txt", "data/deep/er/x.txt", "pack.tar.gz"])
        self.assertEqual(exchanges[-1]["queued"], [])

    def test_up_to_date_installation_takes_four_exchanges(self):
        self.serve()
        self.run_refitter()
        self.wait_for("client-started")
        os.remove(os.path.join(self.install, "client-started"))
        server = self.serve()
        process = self.start_refitter()
        lines = []
        shown = self.read_until(process, "Status: Launching in 5s", lines)
        self.assertEqual(self.wait_for("client-started"), b"0\n")
        started = time.monotonic()
        output = "".join(l for _, l in lines) + process.communicate(timeout=30)[0]
        self.assertEqual(process.returncode, 0, output)
        # The countdown runs its five seconds before the client starts.
        self.assertGreaterEqual(started - shown, 4.5)
        self.assertIn("Status: Launching in 1s", output)
        exchanges = [r for r in server.records() if "paths" in r]
        self.assertEqual(len(exchanges), 4)
        self.assertTrue(all(e["queued"] == [] for e in exchanges))
        self.assertEqual(output.count("All files are up to date."), 4)

    def test_downloads_resume_after_a_cut_over_http_and_ftp(self):
        write(os.path.join(self.publish, "data/big.bin"), os.urandom(300000))
        for options in (["--cut", "20000", "--cut-times", "2"], ["--ftp", "--cut", "20000", "--cut-times", "2"]):
            with self.subTest(options=options):
                for name in ("refitter.exe.gz", "Quorvane.exe.gz"):
                    # Only data this time: the updater and client stay as they are.
                    path = os.path.join(self.publish, name)
                    if os.path.exists(path):
                        os.remove(path)
                shutil.rmtree(os.path.join(self.install, "data"), ignore_errors=True)
                server = self.serve(*options)
                self.run_refitter()
                self.assertEqual(read(os.path.join(self.install, "data/big.bin")),
                                 read(os.path.join(self.publish, "data/big.bin")))
                records = server.records()
                kind = "ftp" if "--ftp" in options else "http"
                ranges = [r["range"] for r in records if r.get(kind) == "data/big.bin"]
                # Cut, started again from 0 (first retry), then resumed where the second cut left it.
                self.assertEqual(ranges, [0, 0, 20000])

    def test_server_down_is_retried_after_five_seconds_until_interrupted(self):
        with open(os.path.join(self.install, "refitter.ini"), "w") as ini:
            ini.write("[Refitter]\nurl = 127.0.0.1:1\n")
        adopt_orphans(self)
        # "-autostart" anywhere in the command line starts the run.
        process = self.start_refitter(["x-autostarty"])
        lines = []
        failed = self.read_until(process, "Status: Retrying in 5s", lines)
        retried = self.read_until(process, "Attempting connection to 127.0.0.1:1.", lines)
        self.assertGreaterEqual(retried - failed, 4.5)
        self.read_until(process, "Status: Retrying in 5s", lines)
        # In the countdown, no run is going: the cancel closes the window.
        process.send_signal(signal.SIGINT)
        output = "".join(l for _, l in lines) + process.communicate(timeout=30)[0]
        self.assertEqual(process.returncode, 0, output)
        # Three connection attempts a run, each naming why it failed.
        self.assertEqual(output.count("Attempting connection to 127.0.0.1:1."), 6, output)
        self.assertEqual(output.count('Error: "Connection refused (127.0.0.1:1)".'), 6, output)
        self.assertIn("Status: Connection Failure", output)
        # A client the updater started would be this process's child now: wait until every one has ended.
        self.assertTrue(wait_for_orphans(), "a process the updater started is still running")
        self.assertFalse(os.path.exists(os.path.join(self.install, "client-started")))
        self.assertFalse(os.path.exists(os.path.join(self.install, "old-client-ran")))

    def test_a_name_that_cannot_be_resolved_is_named_as_the_reason(self):
        with open(os.path.join(self.install, "refitter.ini"), "w") as ini:
            ini.write("[Refitter]\nurl = nonexistent.invalid:30030\n")
        process = self.start_refitter()
        lines = []
        self.read_until(process, "Status: Retrying in 5s", lines)
        process.send_signal(signal.SIGINT)
        output = self.finish(process, lines)
        errors = [l for _, l in lines if l.startswith("Error: ")]
        self.assertEqual(len(errors), 3, output)
        for line in errors:
            # The resolver's words (not known, or a failed lookup), never a refused connection.
            self.assertRegex(line, r'^Error: "[A-Z][^(]+ \(nonexistent\.invalid:30030\)"\.$')
            self.assertNotIn("refused", line)

    def test_help_and_unknown_options(self):
        def run(*arguments):
            return subprocess.run(["./refitter.exe", *arguments], cwd=self.install, stdin=subprocess.DEVNULL,
                                  capture_output=True, text=True, timeout=30, env=CONSOLE)

        for arguments in (["--help"], ["-h"], ["-autostart", "--help"]):
            shown = run(*arguments)
            self.assertEqual(shown.returncode, 0, shown.stderr)
            self.assertTrue(shown.stdout.startswith("Usage: refitter.exe [-autostart]\n"), shown.stdout)
            self.assertIn("  -autostart  begin the update at once\n", shown.stdout)
            self.assertEqual(shown.stderr, "")
        for arguments, unknown in ((["--frob"], "--frob"), (["-autostart", "extra"], "extra")):
            refused = run(*arguments)
            self.assertEqual(refused.returncode, 2, refused.stdout)
            self.assertTrue(refused.stderr.startswith('refitter.exe: unknown option "%s"\n\nUsage: ' % unknown),
                            refused.stderr)
            self.assertEqual(refused.stdout, "")

    def test_without_input_or_autostart_it_ends_instead_of_waiting(self):
        server = self.serve()
        process = self.start_refitter([])
        output = self.finish(process, [])
        self.assertEqual(process.returncode, 0, output)
        self.assertEqual(output, "Status: Idle\nThe input has ended: nothing is left to wait for.\n")
        self.assertEqual(server.records(), [])

    def test_termination_ends_the_run_and_removes_its_temporaries(self):
        for name in ("refitter.exe.gz", "Quorvane.exe.gz"):
            os.remove(os.path.join(self.publish, name))
        write(os.path.join(self.publish, "data/big.bin"), os.urandom(300000))
        partial = os.path.join(self.install, "data/big.bin.tmp")
        for stop in (signal.SIGTERM, signal.SIGKILL):
            with self.subTest(stop=stop):
                self.serve("--stall", "20000")
                process = self.start_refitter()
                self.wait_until(lambda: os.path.exists(partial) and os.path.getsize(partial) >= 20000,
                                "the download never began")
                process.send_signal(stop)
                output = self.finish(process, [])
                if stop == signal.SIGTERM:
                    self.assertEqual(process.returncode, 0, output)
                    self.assertTrue(output.endswith("refitter.exe: ended by a termination request.\n"), output)
                    self.assertEqual([p for p in self.tree() if p.endswith(".tmp")], [])
                    self.assertFalse(os.path.exists(os.path.join(self.install, "old-client-ran")))
                else:
                    self.assertTrue(os.path.exists(partial))
        # What the killed run left is no file of the installation.
        server = self.serve()
        self.run_refitter()
        exchanges = [r for r in server.records() if "paths" in r]
        self.assertEqual([p for e in exchanges for p in e["paths"] if p.endswith(".tmp")], [])
        self.assertEqual(read(os.path.join(self.install, "data/big.bin")),
                         read(os.path.join(self.publish, "data/big.bin")))

    def test_named_pipes_in_the_installation_are_skipped(self):
        for name in ("refitter.exe.gz", "Quorvane.exe.gz"):
            os.remove(os.path.join(self.publish, name))
        for pipe in ("data/pipe", "actions/pipe"):
            os.makedirs(os.path.dirname(os.path.join(self.install, pipe)), exist_ok=True)
            os.mkfifo(os.path.join(self.install, pipe))
        server = self.serve()
        process = self.start_refitter()
        output = self.finish(process, [], timeout=120)
        self.assertEqual(process.returncode, 0, output)
        self.assertIn('Skipped "./data/pipe": not a regular file.', output)
        self.assertIn('Skipped "actions/pipe": not a regular file.', output)
        self.assertEqual(self.wait_for("script-ran"), b"ran\n")
        exchanges = [r for r in server.records() if "paths" in r]
        self.assertEqual([p for e in exchanges for p in e["paths"] if "pipe" in p], [])


class XServer:
    """A connection to the X server, held for a whole test: an X server resets when its last client
    leaves and refuses connections meanwhile, which would send the updater to its console."""

    def __init__(self):
        import ctypes
        import ctypes.util

        c = ctypes
        x11 = c.CDLL(c.util.find_library("X11"))
        x11.XOpenDisplay.restype = c.c_void_p
        x11.XOpenDisplay.argtypes = [c.c_char_p]
        x11.XDefaultRootWindow.restype = c.c_ulong
        x11.XDefaultRootWindow.argtypes = [c.c_void_p]
        x11.XQueryTree.argtypes = [c.c_void_p, c.c_ulong, c.POINTER(c.c_ulong), c.POINTER(c.c_ulong),
                                   c.POINTER(c.POINTER(c.c_ulong)), c.POINTER(c.c_uint)]
        x11.XFetchName.argtypes = [c.c_void_p, c.c_ulong, c.POINTER(c.c_char_p)]
        x11.XFree.argtypes = [c.c_void_p]
        x11.XCloseDisplay.argtypes = [c.c_void_p]
        # A window listed by XQueryTree can be gone (another test's) before XFetchName asks for its name; Xlib's
        # default handler would end the whole test process for that error, leaving the patch server behind.
        self.ignore_errors = c.CFUNCTYPE(c.c_int, c.c_void_p, c.c_void_p)(lambda display, event: 0)
        x11.XSetErrorHandler.argtypes = [c.c_void_p]
        x11.XSetErrorHandler(c.cast(self.ignore_errors, c.c_void_p))
        self.c, self.x11 = c, x11
        self.display = x11.XOpenDisplay(None)

    def window_names(self):
        """The names of the top-level windows (there is no window manager under Xvfb)."""
        c, x11 = self.c, self.x11
        root, parent = c.c_ulong(), c.c_ulong()
        children, count = c.POINTER(c.c_ulong)(), c.c_uint()
        names = []
        if x11.XQueryTree(self.display, x11.XDefaultRootWindow(self.display), c.byref(root), c.byref(parent),
                          c.byref(children), c.byref(count)):
            for i in range(count.value):
                name = c.c_char_p()
                if x11.XFetchName(self.display, children[i], c.byref(name)) and name.value is not None:
                    names.append(name.value.decode("utf-8", "replace"))
            if children:
                x11.XFree(children)
        return names

    def close(self):
        if self.display:
            self.x11.XCloseDisplay(self.display)


@unittest.skipUnless(os.environ.get("DISPLAY"), "needs an X server")
class WindowEndToEnd(EndToEnd):
    """The real program in its GTK window, run with -autostart to the launch of the client."""

    maxDiff = None

    def test_window_runs_to_the_launch(self):
        for name in ("refitter.exe.gz", "Quorvane.exe.gz"):
            os.remove(os.path.join(self.publish, name))
        self.serve()
        server = XServer()
        self.assertTrue(server.display, "no X server")
        self.addCleanup(server.close)
        process = subprocess.Popen(["./refitter.exe", "-autostart"], cwd=self.install, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        titles = set()
        started = None
        deadline = time.monotonic() + 120
        while process.poll() is None and time.monotonic() < deadline:
            titles.update(n for n in server.window_names() if n.startswith("Quorvane Refitter ["))
            if started is None and os.path.exists(os.path.join(self.install, "old-client-ran")):
                started = time.monotonic()
            time.sleep(0.1)
        output = process.communicate(timeout=30)[0]
        self.assertEqual(process.returncode, 0, output)
        self.assertEqual(output, "")  # a window, nothing on the console
        self.assertIn("Quorvane Refitter [Launching in 5s]", titles)
        self.assertIn("Quorvane Refitter [Launching in 1s]", titles)
        self.assertEqual(self.wait_for("old-client-ran"), b"old\n")
        self.assertEqual(read(os.path.join(self.install, "data/deep/er/x.txt")), b"nested\n")

    def test_window_ends_on_termination_without_leaving_temporaries(self):
        for name in ("refitter.exe.gz", "Quorvane.exe.gz"):
            os.remove(os.path.join(self.publish, name))
        write(os.path.join(self.publish, "data/big.bin"), os.urandom(300000))
        self.serve("--stall", "20000")
        server = XServer()
        self.assertTrue(server.display, "no X server")
        self.addCleanup(server.close)
        process = subprocess.Popen(["./refitter.exe", "-autostart"], cwd=self.install, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.addCleanup(lambda: process.poll() is None and (process.kill(), process.wait()))
        partial = os.path.join(self.install, "data/big.bin.tmp")
        self.wait_until(lambda: os.path.exists(partial) and os.path.getsize(partial) >= 20000,
                        "the download never began")
        process.send_signal(signal.SIGTERM)
        output = self.finish(process, [])
        self.assertEqual(process.returncode, 0, output)
        self.assertEqual(output, "refitter.exe: ended by a termination request.\n")
        self.assertEqual([p for p in self.tree() if p.endswith(".tmp")], [])
        self.assertFalse(os.path.exists(os.path.join(self.install, "old-client-ran")))

    # The console runs belong to EndToEnd.
    test_new_installation_is_patched_and_started = None
    test_up_to_date_installation_takes_four_exchanges = None
    test_downloads_resume_after_a_cut_over_http_and_ftp = None
    test_server_down_is_retried_after_five_seconds_until_interrupted = None
    test_a_name_that_cannot_be_resolved_is_named_as_the_reason = None
    test_help_and_unknown_options = None
    test_without_input_or_autostart_it_ends_instead_of_waiting = None
    test_termination_ends_the_run_and_removes_its_temporaries = None
    test_named_pipes_in_the_installation_are_skipped = None


if __name__ == "__main__":
    REFITTER = os.path.abspath(sys.argv.pop(1))
    unittest.main()
