#!/usr/bin/python3
"""The running tolvane program as a screen reader sees it, through AT-SPI.

Run by atspi_test.sh once the program is up on a folder whose info.dat holds the Person
"Lovelace, Ada" (city London, country England, phone 555 0100, e-mail ada@example.org) and the
Site "manuals.example". Keys are typed with xdotool into the window that holds the focus, and
only once AT-SPI reports that window active; every window a key opens or closes is waited for
in the accessibility tree. What the program tells a screen reader of a change (a control's new
name) is taken from the AT-SPI events. Exits 0 when every check holds; otherwise says which
failed.
"""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

TIMEOUT = 20  # seconds that a window has to appear or go


def fail(message):
    print(f"FAIL: {message}", file=sys.stderr)
    sys.exit(1)


def step(message):
    print(f"  {message}", flush=True)


renamed = []  # the names that controls were given while the program ran, as told
menus_shown = []  # the popup menus shown (which are no window of the application's), as told
hidden = []  # the paths of the objects hidden since, which may be gone already


def take_name_change(event):
    renamed.append(event.source.name)


def take_showing(event):
    if not event.detail1:
        hidden.append(event.source.path)
    elif event.source.getRole() == pyatspi.ROLE_POPUP_MENU:
        menus_shown.append(event.source)


def take_events():
    """Delivers the AT-SPI events that have come in."""
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def wait_for(what, probe):
    """Polls `probe` until it gives something true, which it returns; fails after TIMEOUT."""
    deadline = time.monotonic() + TIMEOUT
    while True:
        take_events()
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


def wait_told(text):
    """Waits until a screen reader has been told of a control newly named `text`."""
    wait_for(f'no control was renamed "{text}" for screen readers', lambda: text in renamed)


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
    expect_equal("the first fields of the Person form", [e.name for e in edits[:6]],
                 ["Last Name:", "First Name:", "Nick name 1", "Nick name 2", "Nick name 3", "Date Of Birth:"])
    expect_equal("the field with the focus", [e.name for e in edits if has(e, pyatspi.STATE_FOCUSED)],
                 ["Last Name:"])
    expect_equal("the Person form's push buttons", controls(form, pyatspi.ROLE_PUSH_BUTTON), ["Ok", "Cancel"])
    keys_to("Person", "alt+F4")
    wait_gone("Person")
    expect_equal("the entries after an Add closed unsaved", entries(), ["Lovelace, Ada", "manuals.example"])
    step("Insert, then Ctrl+Enter: the empty Person form, its fields named by their labels, the "
         "nicknames by their number, the focus in the last name; Alt+F4 closes it, nothing added")


def select_person():
    keys_to("Tolvane", "L o v e")  # typed into the list, which finds the entry
    wait_for('typing "Love" did not select "Lovelace, Ada"',
             lambda: [i.name for i in contacts_list() if has(i, pyatspi.STATE_SELECTED)]
             == ["Lovelace, Ada"])
    step('typing "Love" in the list selects "Lovelace, Ada"')


def check_information():
    keys_to("Tolvane", "ctrl+Return")
    info = wait_window("Information")
    labels = controls(info, pyatspi.ROLE_LABEL)
    expected = [
        "Name: Ada Lovelace.",
        "City, State/Province, Country: London, ?, England.",
        "Phone Number(s): 555 0100.",
        "Fax Number",  # an empty value: its caption alone
    ]
    for name in expected:
        expect_equal(f'the values named "{name}"', labels.count(name), 1)
    for caption in ("Name:", "Phone Number(s):", "E-Mail Address:"):  # read with the value only
        expect_equal(f'the labels "{caption}"', labels.count(caption), 0)
    links = [c for c in descendants(info) if c.getRole() == pyatspi.ROLE_LINK]
    expect_equal("the links", [c.name for c in links], ["E-Mail Address: ada@example.org"])
    action = links[0].queryAction()
    expect_equal("the link's actions", [action.getName(i) for i in range(action.nActions)], ["Press"])
    notes = [c for c in descendants(info) if c.name == "Notes"]
    expect_equal("the controls named Notes", len(notes), 1)
    expect_equal("the notes' text", notes[0].queryText().getText(0, -1), "first programmer")
    wait_for("the notes do not hold the focus", lambda: has(notes[0], pyatspi.STATE_FOCUSED))
    expect_equal("the Information window's push buttons", controls(info, pyatspi.ROLE_PUSH_BUTTON), ["Ok"])
    keys_to("Information", "ctrl+Return")
    wait_gone("Information")
    step('Ctrl+Enter: the Information window, each value read once as "Field: value", the e-mail '
         'address a link with a Press action, the notes named "Notes" with the focus; Ctrl+Enter is Ok')


def check_site_information():
    keys_to("Tolvane", "Down")
    wait_for('the Down arrow did not select "manuals.example"',
             lambda: [i.name for i in contacts_list() if has(i, pyatspi.STATE_SELECTED)] == ["manuals.example"])
    keys_to("Tolvane", "ctrl+Return")
    info = wait_window("Information")
    links = [c for c in descendants(info) if c.getRole() == pyatspi.ROLE_LINK]
    expect_equal("the Site's links", [c.name for c in links], ["Address: http://manuals.example/."])
    expect_equal("the Site's values", controls(info, pyatspi.ROLE_LABEL).count("Name: manuals.example."), 1)
    notes = [c for c in descendants(info) if c.name == "Notes"]
    expect_equal("the Site's notes", [n.queryText().getText(0, -1) for n in notes], ["the manuals"])
    keys_to("Information", "ctrl+w")
    wait_gone("Information")
    keys_to("Tolvane", "Up")
    wait_for('the Up arrow did not select "Lovelace, Ada" again',
             lambda: [i.name for i in contacts_list() if has(i, pyatspi.STATE_SELECTED)] == ["Lovelace, Ada"])
    step("Down, Ctrl+Enter: the Site's Information window, its address a link, its name and notes "
         "read; Ctrl+W closes it; Up selects the Person again")


def check_edit():
    keys_to("Tolvane", "F2")
    form = wait_window("Person")
    values = {e.name: e.queryText().getText(0, -1) for e in descendants(form)
              if e.getRole() in (pyatspi.ROLE_ENTRY, pyatspi.ROLE_TEXT)}
    for name, value in [("Last Name:", "Lovelace"), ("First Name:", "Ada"), ("City:", "London"),
                        ("E-Mail Address:", "ada@example.org")]:
        expect_equal(f'the field "{name}" of the Edit form', values.get(name), value)
    keys_to("Person", "ctrl+w")
    wait_gone("Person")
    step("F2: the Person form holding the entry's values; Ctrl+W closes it")


def check_delete():
    keys_to("Tolvane", "Delete")
    confirm = wait_window("Confirmation", pyatspi.ROLE_ALERT)
    expect_equal("the Confirmation's description", confirm.description,
                 "Are you sure you want to delete that record from the index?")
    expect_equal("the Confirmation's push buttons", controls(confirm, pyatspi.ROLE_PUSH_BUTTON), ["Yes", "No"])
    keys_to("Confirmation", "ctrl+w")
    wait_gone("Confirmation")
    expect_equal("the entries after a Delete closed unanswered", entries(), ["Lovelace, Ada", "manuals.example"])
    step("Delete: the Confirmation, an alert that says its question, with Yes and No; Ctrl+W "
         "closes it, nothing deleted")


def check_list_menu():
    for keys in ("shift+F10", "Menu"):
        menus_shown.clear()
        keys_to("Tolvane", keys)
        menu = wait_for(f"{keys} opened no menu", lambda: menus_shown and menus_shown[0])
        def menu_items():
            menu.clearCache()  # its items as they are now
            # An entry the window hides (Sync settings... before a sync is set up) is no item.
            return [i.name for i in menu if i is not None and i.getRole() == pyatspi.ROLE_MENU_ITEM
                    and i.getState().contains(pyatspi.STATE_VISIBLE)]
        items = wait_for(f"the menu of {keys} has no items", menu_items)
        expect_equal(f"the items of the menu of {keys}", items[:6],
                     ["Import...", "Export...", "Find...", "Sync...", "Print...", "Merge Duplicates..."])
        key("Escape")
        wait_for(f"the menu of {keys} is still open", lambda: menu.path in hidden)
        expect_equal(f"the menus that {keys} opened", len(menus_shown), 1)
    expect_equal("the entries after the menus", entries(), ["Lovelace, Ada", "manuals.example"])
    step("Shift+F10 and the Menu key: the list's menu, Import... to Merge Duplicates...; Escape "
         "closes it")


def check_find():
    keys_to("Tolvane", "ctrl+f")
    find = wait_window("Find")
    edits = [c for c in descendants(find) if c.getRole() in (pyatspi.ROLE_ENTRY, pyatspi.ROLE_TEXT)]
    expect_equal("the Find window's field with the focus",
                 [e.name for e in edits if has(e, pyatspi.STATE_FOCUSED)], ["Find:"])
    key("a d a")
    wait_told("1 contact matches.")
    expect_equal("the Find window's count", controls(window_named("Find"), pyatspi.ROLE_LABEL).count(
        "1 contact matches."), 1)
    key("q")
    wait_told("No contact matches.")
    keys_to("Find", "Escape")
    wait_gone("Find")
    step('Ctrl+F: Find with the focus in its field; its count read as it changes, "1 contact '
         'matches.", then "No contact matches."; Escape closes it')


def check_sync_setup():
    keys_to("Tolvane", "F5")
    setup = wait_window("Sync Setup")
    edits = [c for c in descendants(setup) if c.getRole() in (pyatspi.ROLE_ENTRY, pyatspi.ROLE_TEXT,
                                                              pyatspi.ROLE_PASSWORD_TEXT)]
    expect_equal("the Sync Setup's fields", [e.name for e in edits],
                 ["Address:", "User:", "Password:", "Minutes between two syncs"])
    expect_equal("the Sync Setup's field with the focus",
                 [e.name for e in edits if has(e, pyatspi.STATE_FOCUSED)], ["Address:"])
    subprocess.run(["xdotool", "type", "--delay", "10", "http://dav.example.org/"], check=True)
    key("Return")  # Ok, which refuses the address and says why
    refusal = "The address must begin with https:"
    wait_for("the refusal of the address was not told",
             lambda: any(n.startswith(refusal) for n in renamed))
    expect_equal("the Sync Setup's message", len([n for n in controls(window_named("Sync Setup"), pyatspi.ROLE_LABEL)
                                                 if n.startswith(refusal)]), 1)
    keys_to("Sync Setup", "Escape")
    wait_gone("Sync Setup")
    step("F5: Sync Setup with the focus in the address; Enter is Ok, whose refusal of an http "
         "address is read; Escape closes it")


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
    pyatspi.Registry.registerEventListener(take_name_change, "object:property-change:accessible-name")
    pyatspi.Registry.registerEventListener(take_showing, "object:state-changed:showing")
    wait_for('no application "tolvane" on the AT-SPI desktop', application)
    main_window_role = main_window().getRole()
    if main_window_role not in (pyatspi.ROLE_FRAME, pyatspi.ROLE_FILLER, pyatspi.ROLE_WINDOW):
        fail(f"the main window is a {main_window().getRoleName()}")
    check_main_window()
    check_kind_chooser()
    select_person()
    check_information()
    check_site_information()
    check_edit()
    check_delete()
    check_list_menu()
    check_find()
    check_sync_setup()
    check_about()
    check_exit()


if __name__ == "__main__":
    main()
