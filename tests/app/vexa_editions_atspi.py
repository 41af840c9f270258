#!/usr/bin/env python3
"""Drives the editions page of vexa's settings window through the accessibility bus: the Editions tab, Check
Now, the Download button of the catalogue entry named on the command line, its progress until the pack is
installed, then the Photo Images tab, where the pack's group must be listed. Arguments: the window's title,
the entry's caption, the pack's caption, a folder for pictures (or "")."""
import os
import subprocess
import sys

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vexa_design_atspi import act, find, find_all, find_window, log, wait_for  # noqa: E402


def picture(folder, name):
    if folder:
        subprocess.run(["import", "-window", "root", os.path.join(folder, name)], check=False)


def main():
    title, entry, pack, shots = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
    window = find_window(title)
    if window is None:
        log("FAIL: no window named", title, "on the accessibility bus")
        return 1

    tab = find(window, pyatspi.ROLE_PAGE_TAB, "Editions", showing=False)
    if tab is None:
        log("FAIL: no Editions tab")
        return 1
    act(tab, "Press", "Switch", "press", "switch")
    check = None
    if wait_for(lambda: find(window, pyatspi.ROLE_PUSH_BUTTON, "Check Now") is not None):
        check = find(window, pyatspi.ROLE_PUSH_BUTTON, "Check Now")
    if check is None:
        log("FAIL: the editions page did not show its Check Now button")
        return 1
    act(check, "Press", "press")
    log("check now")

    # The entry's Download button (its description is the entry's caption).
    def download_button():
        for b in find_all(window, pyatspi.ROLE_PUSH_BUTTON):
            if b.name == "Download" and b.description == entry and b.getState().contains(pyatspi.STATE_SHOWING):
                return b
        return None

    if not wait_for(lambda: download_button() is not None, 30):
        names = sorted({b.name + "/" + b.description for b in find_all(window, pyatspi.ROLE_PUSH_BUTTON)})
        log("FAIL: no Download button for", entry, "among", names)
        return 1
    picture(shots, "editions-session-catalogue.png")
    button = download_button()
    act(button, "Press", "press")
    log("download", entry)

    # Its progress bar (named as the entry) shows, and the panel then says the pack is installed.
    def installed():
        for label in find_all(window, pyatspi.ROLE_LABEL):
            if label.name and "installed" in label.name.lower():
                return True
        return False

    seen_progress = False

    def progress_or_done():
        nonlocal seen_progress
        for bar in find_all(window, pyatspi.ROLE_PROGRESS_BAR):
            if bar.name == entry:
                seen_progress = True
        return installed()

    if not wait_for(progress_or_done, 60):
        log("FAIL: the download of", entry, "did not finish")
        return 1
    log("installed", "with progress bar" if seen_progress else "")
    picture(shots, "editions-session-installed.png")

    # The photo page lists the new pack at once.
    tab = find(window, pyatspi.ROLE_PAGE_TAB, "Photo Images", showing=False)
    act(tab, "Press", "Switch", "press", "switch")
    if not wait_for(lambda: find(window, pyatspi.ROLE_PUSH_BUTTON, "Check All") is not None):
        log("FAIL: the photo page did not show")
        return 1
    if not wait_for(lambda: find(window, pyatspi.ROLE_CHECK_BOX, pack, showing=False) is not None, 20):
        names = sorted({c.name for c in find_all(window, pyatspi.ROLE_CHECK_BOX)})
        log("FAIL: the pack", pack, "is not listed on the photo page:", names)
        return 1
    log("listed", pack)
    picture(shots, "editions-session-photos.png")

    close = find(window, pyatspi.ROLE_PUSH_BUTTON, "Close")
    act(close, "Press", "press")
    log("closed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
