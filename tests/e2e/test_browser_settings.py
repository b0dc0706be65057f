"""The browser's safe settings, read from the live web view, and its sandbox at work."""

import os
import subprocess
import unittest

from harness import START_TIMEOUT, Session, wait_until
from test_faults import web_processes

SETTINGS_TEST = os.environ.get("MV_SETTINGS_TEST", "")


def process_name(pid):
    with open("/proc/%d/comm" % pid) as f:
        return f.read().strip()


def parent(pid):
    with open("/proc/%d/stat" % pid) as f:
        return int(f.read().rsplit(")", 1)[1].split()[1])


class BrowserSettingsTest(unittest.TestCase):

    def test_settings_read_back_from_the_live_web_view(self):
        # The GoogleTest program makes the main window through the real backend on this display.
        with Session(window_manager=False) as session:
            result = subprocess.run([SETTINGS_TEST], env=session.env(), cwd=session.cwd,
                                    capture_output=True, text=True, timeout=120)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_the_page_process_runs_inside_the_sandbox(self):
        with Session(window_manager=False) as session:
            session.start_viewer()
            session.listener.wait_for("loaded")
            pages = wait_until(lambda: web_processes(session.viewer.pid), START_TIMEOUT,
                               "the viewer's web process")
            for pid in pages:
                self.assertEqual(process_name(parent(pid)), "bwrap")
            session.viewer.terminate()
            self.assertEqual(session.wait_for_exit(), 0)


if __name__ == "__main__":
    unittest.main()
