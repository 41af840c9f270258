#!/usr/bin/env python3
"""Drives vexa's settings window through the accessibility bus, as a screen reader or a test tool would:
another layout on the layout page, the background more transparent, the first photo pack unchecked, Close.
Prints what it chose ("layout NAME", "transparency N", "pack NAME") for the calling test to check; a layout is
listed by what it shows, its stored name is its description."""
import subprocess
import sys
import time

import pyatspi


def log(*args):
    print(*args, flush=True)


def find_window(title, seconds=30):
    end = time.time() + seconds
    while time.time() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is None:
                continue
            for window in app:
                if window is not None and window.name == title:
                    return window
        time.sleep(0.5)
    return None


def descendants(root):
    """Every accessible below root, depth first. The tree may change while it is walked (a panel rebuilt, a
    row removed): a child that is gone by the time it is asked for is skipped, not an error."""
    stack = [root]
    while stack:
        acc = stack.pop()
        try:
            count = acc.childCount
        except Exception:
            continue
        for i in reversed(range(count)):
            try:
                child = acc.getChildAtIndex(i)
            except Exception:
                child = None
            if child is not None:
                stack.append(child)
        if acc is not root:
            yield acc


def role_of(acc):
    try:
        return acc.getRole()
    except Exception:
        return None


def find(root, role, name=None, showing=True):
    for acc in descendants(root):
        try:
            if role_of(acc) != role or (name is not None and acc.name != name):
                continue
            if not showing or acc.getState().contains(pyatspi.STATE_SHOWING):
                return acc
        except Exception:
            continue
    return None


def find_all(root, role):
    return [acc for acc in descendants(root) if role_of(acc) == role]


def act(acc, *names):
    action = acc.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in names:
            action.doAction(i)
            return True
    if action.nActions > 0:
        action.doAction(0)
        return True
    return False


def click(acc):
    ext = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    x, y = ext.x + ext.width // 2, ext.y + ext.height // 3
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True)


def wait_for(predicate, seconds=10):
    """Polls predicate until it holds. An accessible that goes away while it is read raises; that counts as
    "not yet", and the last such error is printed if the time runs out."""
    end = time.time() + seconds
    error = None
    while time.time() < end:
        try:
            if predicate():
                return True
        except Exception as e:  # noqa: BLE001 - the object left the tree between two calls
            error = e
        time.sleep(0.2)
    if error is not None:
        log("last error:", repr(error))
    return False


def main():
    title = sys.argv[1]
    window = find_window(title)
    if window is None:
        log("FAIL: no window named", title, "on the accessibility bus")
        return 1

    # The layout page: a layout other than the one selected.
    tab = find(window, pyatspi.ROLE_PAGE_TAB, "Layout and Style", showing=False)
    if tab is None:
        log("FAIL: no Layout and Style tab")
        return 1
    act(tab, "Press", "Switch", "press", "switch")
    if not wait_for(lambda: find(window, pyatspi.ROLE_SLIDER, "Background Transparency") is not None):
        log("FAIL: the layout page did not show")
        return 1
    layouts = find(window, pyatspi.ROLE_LIST, "Calendar Layout")
    if layouts is None:
        log("FAIL: no Calendar Layout list")
        return 1
    items = [c for c in layouts if c is not None and c.getRole() == pyatspi.ROLE_LIST_ITEM]
    chosen = None
    for item in items:
        state = item.getState()
        # The first one showing (the rows at the top are wholly in view).
        if not state.contains(pyatspi.STATE_SELECTED) and state.contains(pyatspi.STATE_SHOWING):
            chosen = item
            break
    if chosen is None:
        log("FAIL: no other layout to choose among", len(items))
        return 1
    click(chosen)
    if not wait_for(lambda: chosen.getState().contains(pyatspi.STATE_SELECTED)):
        log("FAIL: the layout", chosen.name, "was not selected")
        return 1
    log("layout", chosen.description or chosen.name)

    # The background transparency, five steps up.
    slider = find(window, pyatspi.ROLE_SLIDER, "Background Transparency")
    value = slider.queryValue()
    new = min(value.maximumValue, value.currentValue + 5)
    value.currentValue = new
    if not wait_for(lambda: slider.queryValue().currentValue == new):
        log("FAIL: the transparency stayed at", slider.queryValue().currentValue)
        return 1
    log("transparency", int(new))

    # The photo page: the first pack unchecked.
    tab = find(window, pyatspi.ROLE_PAGE_TAB, "Photo Images", showing=False)
    act(tab, "Press", "Switch", "press", "switch")
    if not wait_for(lambda: find(window, pyatspi.ROLE_PUSH_BUTTON, "Check All") is not None):
        log("FAIL: the photo page did not show")
        return 1
    packs = [c for c in find_all(window, pyatspi.ROLE_CHECK_BOX)
             if c.getState().contains(pyatspi.STATE_SHOWING) and c.name != "Use images in random order"]
    if not packs:
        log("FAIL: no photo pack listed")
        return 1
    pack = packs[0]
    if not pack.getState().contains(pyatspi.STATE_CHECKED):
        log("FAIL: the pack", pack.name, "is not checked to begin with")
        return 1
    act(pack, "Toggle", "Press", "toggle", "press")
    if not wait_for(lambda: not pack.getState().contains(pyatspi.STATE_CHECKED)):
        log("FAIL: the pack", pack.name, "stayed checked")
        return 1
    log("pack", pack.name)

    close = find(window, pyatspi.ROLE_PUSH_BUTTON, "Close")
    act(close, "Press", "press")
    log("closed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
