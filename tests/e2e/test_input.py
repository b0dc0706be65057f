"""Real clicks on a control of the real backend: the events a double press raises, in order."""

import os
import subprocess
import unittest

from harness import START_TIMEOUT, Session, wait_until

INPUT_PROBE = os.environ.get("MV_INPUT_PROBE", "")
PROBE_CAPTION = "mv-input-probe"


class DoubleClickTest(unittest.TestCase):

    def test_a_double_press_raises_the_double_click_and_a_third_press_is_plain(self):
        with Session(window_manager=False) as session:
            log_path = os.path.join(session.root, "probe.log")
            with open(log_path, "w+b") as log:
                probe = subprocess.Popen([INPUT_PROBE], env=session.env(), cwd=session.cwd,
                                         stdin=subprocess.DEVNULL, stdout=log,
                                         stderr=subprocess.STDOUT)
                try:
                    window = wait_until(lambda: session.windows(PROBE_CAPTION), START_TIMEOUT,
                                        "the probe's window")[0]
                    session.x("xdotool", "mousemove", "--window", str(window), "60", "50",
                              "click", "--repeat", "3", "--delay", "40", "1", check=True)
                    expected = ["down", "click", "up", "dblclick", "down double", "up",
                                "down", "click", "up"]

                    def events():
                        with open(log_path, encoding="utf-8") as f:
                            lines = [line.strip() for line in f if line.strip()]
                        return lines if len(lines) >= len(expected) else None

                    self.assertEqual(wait_until(events, START_TIMEOUT, "nine events"), expected)
                finally:
                    probe.terminate()
                    probe.wait(timeout=15)


if __name__ == "__main__":
    unittest.main()
