#!/usr/bin/python3
"""A login window for the accessibility-bus tests, in GTK 3.

"User name" and "Password" fields with mnemonic labels in a grid (GTK keeps a
grid's children in reverse order), an editable "Domain" combo box, a "PIN"
field that takes typed keys but ignores texts written through the bus, a
"Remember" combo box without a field, and a "Log in" button that offers no
actions on the bus. Prints "ready"
once shown and, for every click of the button, one line
"clicked user=<u> password=<p> domain=<d> pin=<n> remember=<r>".
Commands on standard input, one a line: "hide-password", "show-password",
"stall MS" (from then on every turn of the main loop is held MS milliseconds,
so that every question on the bus waits up to that long; "stall 0" ends it),
"quit"; each is answered with "done".

Arguments: TITLE [--browser URL] puts the form into a stand-in of a web
browser: a tool bar with an address field showing URL (an editable combo box,
as Firefox has) and a web document that gives URL as its address ("DocURL"),
unless URL is given with --no-doc-url.
"""
import sys
import time

import gi

gi.require_version("Atk", "1.0")
gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Atk, Gdk, GLib, Gtk  # noqa: E402


class KeyFieldAccessible(Gtk.WidgetAccessible, Atk.Text, Atk.EditableText):
    """An editable one-line field whose text can be read; told a text through
    the bus, it accepts it and keeps its own, as Firefox's web pages do."""

    def do_get_role(self):
        return Atk.Role.ENTRY

    def do_ref_state_set(self):
        states = Gtk.WidgetAccessible.do_ref_state_set(self)
        states.add_state(Atk.StateType.EDITABLE)
        states.add_state(Atk.StateType.SINGLE_LINE)
        return states

    def do_get_name(self):
        return "PIN"

    def do_get_text(self, start, end):
        text = self.get_widget().text
        return text[start:] if end < 0 else text[start:end]

    def do_get_character_count(self):
        return len(self.get_widget().text)

    def do_set_text_contents(self, _text):
        pass


class KeyField(Gtk.DrawingArea):
    """Collects typed characters; Ctrl+A selects all, so the next key replaces it."""

    def __init__(self):
        super().__init__()
        self.text = ""
        self.selected = False
        self.set_size_request(120, 24)
        self.set_can_focus(True)
        self.add_events(Gdk.EventMask.KEY_PRESS_MASK | Gdk.EventMask.BUTTON_PRESS_MASK)
        self.connect("key-press-event", self.on_key)

    def on_key(self, _widget, event):
        control = event.state & Gdk.ModifierType.CONTROL_MASK
        if control and event.keyval in (Gdk.KEY_a, Gdk.KEY_A):
            self.selected = True
            return True
        if event.keyval == Gdk.KEY_BackSpace:
            self.text = "" if self.selected else self.text[:-1]
        else:
            character = Gdk.keyval_to_unicode(event.keyval)
            if character == 0 or control:
                return False
            if self.selected:
                self.text = ""
            self.text += chr(character)
        self.selected = False
        return True


KeyField.set_accessible_type(KeyFieldAccessible)


class SilentButtonAccessible(Gtk.ButtonAccessible):
    """A button that offers no actions on the bus; it is pressed by keys."""

    def do_get_n_actions(self):
        return 0


class SilentButton(Gtk.Button):
    pass


SilentButton.set_accessible_type(SilentButtonAccessible)


class DocumentAccessible(Gtk.ContainerAccessible, Atk.Document):
    url = ""

    def do_get_role(self):
        return Atk.Role.DOCUMENT_WEB

    def do_get_document_attribute_value(self, name):
        return DocumentAccessible.url if name == "DocURL" and DocumentAccessible.url else None


class Document(Gtk.Box):
    pass


Document.set_accessible_type(DocumentAccessible)


def main():
    title = sys.argv[1] if len(sys.argv) > 1 else "GTK login"
    browser_url = None
    if "--browser" in sys.argv:
        browser_url = sys.argv[sys.argv.index("--browser") + 1]
        if "--no-doc-url" not in sys.argv:
            DocumentAccessible.url = browser_url

    window = Gtk.Window(title=title)
    grid = Gtk.Grid(row_spacing=4, column_spacing=8)

    def add_row(row, text, field):
        label = Gtk.Label.new_with_mnemonic(text)
        label.set_mnemonic_widget(field)
        label.set_xalign(0)
        grid.attach(label, 0, row, 1, 1)
        grid.attach(field, 1, row, 1, 1)

    user = Gtk.Entry()
    password = Gtk.Entry(visibility=False)
    domain = Gtk.ComboBoxText.new_with_entry()
    for item in ("Home", "Office"):
        domain.append_text(item)
    pin = KeyField()
    remember = Gtk.ComboBoxText()
    for item in ("Never", "Always"):
        remember.append_text(item)
    remember.set_active(0)
    add_row(0, "_User name:", user)
    add_row(1, "_Password:", password)
    add_row(2, "_Domain:", domain)
    add_row(3, "P_IN:", pin)
    add_row(4, "_Remember:", remember)
    button = SilentButton(label="_Log in", use_underline=True)
    grid.attach(button, 1, 5, 1, 1)

    def clicked(_button):
        print("clicked user=%s password=%s domain=%s pin=%s remember=%s"
              % (user.get_text(), password.get_text(), domain.get_active_text() or "", pin.text,
                 remember.get_active_text() or ""),
              flush=True)

    button.connect("clicked", clicked)

    if browser_url is None:
        window.add(grid)
    else:
        outer = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
        toolbar = Gtk.Toolbar()
        item = Gtk.ToolItem()
        item.set_expand(True)
        address = Gtk.Entry(text=browser_url)
        # Firefox's address bar is an editable combo box.
        address.get_accessible().set_role(Atk.Role.COMBO_BOX)
        item.add(address)
        toolbar.insert(item, 0)
        document = Document()
        document.add(grid)
        outer.pack_start(toolbar, False, False, 0)
        outer.pack_start(document, True, True, 0)
        window.add(outer)

    stalling = {"ms": 0, "source": None}

    def hold():
        time.sleep(stalling["ms"] / 1000.0)
        return True

    def stall(ms):
        if stalling["source"] is not None:
            GLib.source_remove(stalling["source"])
            stalling["source"] = None
        stalling["ms"] = ms
        if ms > 0:
            stalling["source"] = GLib.idle_add(hold)

    def on_input(channel, _condition):
        line = channel.readline()
        if not line or "quit" in line:
            Gtk.main_quit()
            return False
        if "hide-password" in line:
            password.hide()
        if "show-password" in line:
            password.show()
        if line.startswith("stall "):
            stall(int(line.split()[1]))
        print("done", flush=True)
        return True

    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
                      GLib.IOCondition.IN | GLib.IOCondition.HUP, on_input)
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    print("ready", flush=True)
    Gtk.main()


if __name__ == "__main__":
    main()
