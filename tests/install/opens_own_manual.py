"""Starts installed viewers one after another on a private display and checks that each opens
its own manual: the start page of the Help folder beside its own executable, in a window with its
caption and its application id.

Usage: opens_own_manual.py CAPTION APP_ID EXECUTABLE...   (MV_EXECUTABLE names a built viewer,
which the harness needs; the viewers run are the EXECUTABLEs.)
"""
import os
import signal
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import accessibility as a11y  # noqa: E402
from harness import Session, START_TIMEOUT, wait_until  # noqa: E402


def mark_start_page(executable, copy):
    """Has the start page beside the executable name itself after `copy` and the address it was
    loaded from, as the accessibility bus shows its title (an installed viewer's pages reach no
    listener); returns the page's name."""
    help_folder = os.path.join(os.path.dirname(os.path.realpath(executable)), "Help")
    name = "Help.html" if os.path.exists(os.path.join(help_folder, "Help.html")) else "index.html"
    page = os.path.join(help_folder, name)
    with open(page, encoding="utf-8") as f:
        html = f.read()
    if "</head>" not in html:
        raise AssertionError(page + " has no </head> to put the beacon before")
    beacon = ('<script>window.addEventListener("load", function () { document.title = '
              '"copy %d at " + location.href; });</script>\n' % copy)
    with open(page, "w", encoding="utf-8") as f:
        f.write(html.replace("</head>", beacon + "</head>", 1))
    return name


def main():
    caption, app_id = sys.argv[1], sys.argv[2]
    executables = [os.path.abspath(e) for e in sys.argv[3:]]
    with Session(window_manager=False, help_page=False) as session:
        for copy, executable in enumerate(executables):
            start_page = mark_start_page(executable, copy)
            session.executable = executable
            session.start_viewer()
            wait_until(lambda: session.windows(caption), START_TIMEOUT,
                       "a window captioned %r from %s" % (caption, executable))
            window = session.windows(caption)[0]
            wanted = app_id if session.wayland else [app_id, app_id]
            if session.app_id(window) != wanted:
                raise AssertionError("%s: the window's app id is %r, not %r"
                                     % (executable, session.app_id(window), wanted))
            prefix = "copy %d at " % copy
            def shown():
                return [d["name"][len(prefix):] for d in a11y.find(a11y.tree(session),
                                                                    role="document web")
                        if d["name"].startswith(prefix)]
            href = wait_until(shown, START_TIMEOUT, "copy %d's start page" % copy)[0]
            if href != "manual-viewer://help/" + start_page:
                raise AssertionError("%s opened %s, not its own %s"
                                     % (executable, href, start_page))
            session.viewer.send_signal(signal.SIGTERM)
            if session.wait_for_exit() != 0:
                raise AssertionError(executable + " did not end with 0")
            print("%s: opened its own %s" % (executable, start_page))


if __name__ == "__main__":
    main()
