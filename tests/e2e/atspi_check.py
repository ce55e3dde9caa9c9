#!/usr/bin/python3
"""The running tolvane program as a screen reader sees it, through AT-SPI.

Run by atspi_test.sh once the program is up on a folder whose info.dat holds the Person
"Lovelace, Ada" (city London, country England, phone 555 0100, e-mail ada@example.org) and the
Site "manuals.example". Keys are typed with xdotool into the window that holds the focus, and
only once AT-SPI reports that window active; every window a key opens or closes is waited for
in the accessibility tree. Exits 0 when every check holds; otherwise says which failed.
"""
import subprocess
import sys
import time

import pyatspi

TIMEOUT = 20  # seconds that a window has to appear or go


def fail(message):
    print(f"FAIL: {message}", file=sys.stderr)
    sys.exit(1)


def step(message):
    print(f"  {message}", flush=True)


def wait_for(what, probe):
    """Polls `probe` until it gives something true, which it returns; fails after TIMEOUT."""
    deadline = time.monotonic() + TIMEOUT
    while True:
        try:
            result = probe()
        except Exception:  # an object that went away while it was read: ask again
            result = None
        if result:
            return result
        if time.monotonic() > deadline:
            fail(f"{what} (waited {TIMEOUT} s)")
        time.sleep(0.05)


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name.lower() == "tolvane":
            app.clearCache()  # the windows and controls as they are now
            return app
    return None


def has(accessible, state):
    return accessible.getState().contains(state)


def showing_windows():
    app = application()
    if app is None:
        return []
    return [w for w in app if w is not None and has(w, pyatspi.STATE_SHOWING)]


def window_named(name):
    found = [w for w in showing_windows() if w.name == name]
    return found[0] if len(found) == 1 else None


def descendants(accessible):
    for child in accessible:
        if child is not None:
            yield child
            yield from descendants(child)


def controls(window, role):
    """The names of the controls of `role` in `window`, in the tree's order."""
    return [c.name for c in descendants(window) if c.getRole() == role]


def key(keys):
    subprocess.run(["xdotool", "key", "--delay", "30", *keys.split()], check=True)


def keys_to(window_name, keys):
    """Types `keys` once the window `window_name` is the active one."""
    wait_for(f'the window "{window_name}" is not active',
             lambda: (w := window_named(window_name)) and has(w, pyatspi.STATE_ACTIVE))
    key(keys)


def wait_window(name, role=pyatspi.ROLE_DIALOG):
    window = wait_for(f'no window "{name}" appeared', lambda: window_named(name))
    if window.getRole() != role:
        fail(f'the window "{name}" is a {window.getRoleName()}, not a {pyatspi.Role(role).value_nick}')
    return window


def wait_gone(name):
    wait_for(f'the window "{name}" is still open', lambda: window_named(name) is None)


def expect_equal(what, seen, expected):
    if seen != expected:
        fail(f"{what}: {seen!r}, not {expected!r}")


def main_window():
    """The main window "Tolvane": the one window that holds the list."""
    def probe():
        mains = [w for w in showing_windows()
                 if w.name == "Tolvane" and controls(w, pyatspi.ROLE_LIST)]
        return mains[0] if len(mains) == 1 else None
    return wait_for('no main window "Tolvane" with a list', probe)


def contacts_list():
    lists = [c for c in descendants(main_window()) if c.getRole() == pyatspi.ROLE_LIST]
    expect_equal("the lists' names", [c.name for c in lists], ["Contacts"])
    return lists[0]


def entries():
    return [item.name for item in contacts_list()]


def check_main_window():
    main = main_window()
    expect_equal("the main window's push buttons", controls(main, pyatspi.ROLE_PUSH_BUTTON),
                 ["Add", "Delete", "Edit", "View", "About", "Exit"])
    expect_equal("the entries of the list", entries(), ["Lovelace, Ada", "manuals.example"])
    step("the main window: the list \"Contacts\" with its 2 entries, the buttons Add, Delete, "
         "Edit, View, About and Exit")


def checked_option(window):
    return [c.name for c in descendants(window)
            if c.getRole() == pyatspi.ROLE_RADIO_BUTTON and has(c, pyatspi.STATE_CHECKED)]


def check_kind_chooser():
    keys_to("Tolvane", "ctrl+n")
    chooser = wait_window("Add What?")
    expect_equal("the kind chooser's options", controls(chooser, pyatspi.ROLE_RADIO_BUTTON),
                 ["Add a Person", "Add a Company", "Add a Web Site, FTP Site..."])
    expect_equal("the kind chooser's push buttons", controls(chooser, pyatspi.ROLE_PUSH_BUTTON), ["Ok"])
    expect_equal("the option checked at first", checked_option(chooser), ["Add a Person"])
    # Escape closes nothing: the Down arrow after it still reaches the chooser's options.
    keys_to("Add What?", "Escape Down")
    wait_for("the Down arrow after Escape did not check the second option",
             lambda: checked_option(window_named("Add What?")) == ["Add a Company"])
    keys_to("Add What?", "ctrl+w")
    wait_gone("Add What?")
    step("Ctrl+N: the kind chooser with its three options and Ok; Escape leaves it open, "
         "Ctrl+W closes it")

    keys_to("Tolvane", "Insert")
    wait_window("Add What?")
    keys_to("Add What?", "ctrl+Return")  # Ok, with the Person checked
    wait_gone("Add What?")
    form = wait_window("Person")
    edits = [c for c in descendants(form) if c.getRole() in (pyatspi.ROLE_ENTRY, pyatspi.ROLE_TEXT)]
    expect_equal("the first fields of the Person form", [e.name for e in edits[:3]],
                 ["Last Name:", "First Name:", "Nick Names:"])
    expect_equal("the Person form's push buttons", controls(form, pyatspi.ROLE_PUSH_BUTTON), ["Ok", "Cancel"])
    keys_to("Person", "alt+F4")
    wait_gone("Person")
    expect_equal("the entries after an Add closed unsaved", entries(), ["Lovelace, Ada", "manuals.example"])
    step("Insert, then Ctrl+Enter: the empty Person form, its fields named by their labels; "
         "Alt+F4 closes it, nothing added")


def select_person():
    keys_to("Tolvane", "L o v e")  # typed into the list, which finds the entry
    wait_for('typing "Love" did not select "Lovelace, Ada"',
             lambda: [i.name for i in contacts_list() if has(i, pyatspi.STATE_SELECTED)]
             == ["Lovelace, Ada"])
    step('typing "Love" in the list selects "Lovelace, Ada"')


def check_information():
    keys_to("Tolvane", "ctrl+Return")
    info = wait_window("Information")
    labels = set(controls(info, pyatspi.ROLE_LABEL))
    expected = {
        "Name: Ada Lovelace.",
        "City, State/Province, Country: London, ?, England.",
        "Phone Number(s): 555 0100.",
        "E-Mail Address: ada@example.org",
        "Fax Number",  # an empty value: its caption alone
    }
    missing = expected - labels
    if missing:
        fail(f"the Information window has no values named {sorted(missing)}; its labels: {sorted(labels)}")
    expect_equal("the Information window's push buttons", controls(info, pyatspi.ROLE_PUSH_BUTTON), ["Ok"])
    keys_to("Information", "ctrl+Return")
    wait_gone("Information")
    step('Ctrl+Enter: the Information window, its values named "Field: value"; Ctrl+Enter is Ok')


def check_edit():
    keys_to("Tolvane", "F2")
    form = wait_window("Person")
    values = {e.name: e.queryText().getText(0, -1) for e in descendants(form)
              if e.getRole() in (pyatspi.ROLE_ENTRY, pyatspi.ROLE_TEXT) and e.name != "Nick Names:"}
    for name, value in [("Last Name:", "Lovelace"), ("First Name:", "Ada"), ("City:", "London"),
                        ("E-Mail Address:", "ada@example.org")]:
        expect_equal(f'the field "{name}" of the Edit form', values.get(name), value)
    keys_to("Person", "ctrl+w")
    wait_gone("Person")
    step("F2: the Person form holding the entry's values; Ctrl+W closes it")


def check_delete():
    keys_to("Tolvane", "Delete")
    confirm = wait_window("Confirmation")
    expect_equal("the Confirmation's push buttons", controls(confirm, pyatspi.ROLE_PUSH_BUTTON), ["Yes", "No"])
    keys_to("Confirmation", "ctrl+w")
    wait_gone("Confirmation")
    expect_equal("the entries after a Delete closed unanswered", entries(), ["Lovelace, Ada", "manuals.example"])
    step("Delete: the Confirmation with Yes and No; Ctrl+W closes it, nothing deleted")


def check_about():
    keys_to("Tolvane", "F1")
    about = wait_window("About")
    expect_equal("the About window's push buttons", controls(about, pyatspi.ROLE_PUSH_BUTTON), ["Ok"])
    keys_to("About", "ctrl+w")
    wait_gone("About")
    step("F1: About; Ctrl+W closes it")


def check_exit():
    keys_to("Tolvane", "ctrl+q")
    wait_for("the program is still on the desktop after Ctrl+Q", lambda: application() is None)
    step("Ctrl+Q: the program leaves the desktop")


def main():
    wait_for('no application "tolvane" on the AT-SPI desktop', application)
    main_window_role = main_window().getRole()
    if main_window_role not in (pyatspi.ROLE_FRAME, pyatspi.ROLE_FILLER, pyatspi.ROLE_WINDOW):
        fail(f"the main window is a {main_window().getRoleName()}")
    check_main_window()
    check_kind_chooser()
    select_person()
    check_information()
    check_edit()
    check_delete()
    check_about()
    check_exit()


if __name__ == "__main__":
    main()
