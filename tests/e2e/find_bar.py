"""The find bar as a screen reader reads it: its status label and its entry."""

import accessibility as a11y
from harness import START_TIMEOUT, wait_until

# The bar's status label: a match count, "Not found", or, on the results page of a search of
# every page, how many pages it lists ("4 pages", "2 of 4 pages").
STATUS = r"^((\d+ of )?\d+ pages?|\d+ of \d+|Not found|\d+ match(es)?)$"


class FindBarReading:
    """For a Session of the viewer: what its find bar says, read through the accessibility bus."""

    # What the status says and the entry's name, in the language the viewer runs in.
    status_pattern = STATUS
    find_entry_name = "Find in page"

    def find_bar_status(self):
        labels = [label for label in a11y.find(a11y.tree(self), role="label",
                                               text=self.status_pattern)
                  if label["showing"]]
        return labels[0]["text"] if labels else None

    def wait_for_status(self, expected, step=""):
        seen = []
        def reached():
            seen.append(self.find_bar_status())
            return seen[-1] == expected
        try:
            wait_until(reached, START_TIMEOUT, "the find bar to say %r %s" % (expected, step))
        except AssertionError as e:
            entries = a11y.find(a11y.tree(self), name=self.find_entry_name)
            raise AssertionError("%s; it said %r, its entry held %r"
                                 % (e, seen[-1], [n.get("text") for n in entries])) from None
