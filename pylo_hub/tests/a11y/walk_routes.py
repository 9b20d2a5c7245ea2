#!/usr/bin/python3
"""The program as a screen-reader user meets it: started under the session's X display with the
accessibility bus, signed in against the stand-in through the sign-in page's named fields, then
opened at every route of the route table in turn. On each page the accessibility tree is walked:
the window is named, every shown control has a name and a role, every field is named, nothing
that is not shown can be pressed, the texts a sighted user reads there are in the tree, and a
press on each shown button changes what the page shows (a link hands its address to the
browser, which the walk's stand-in for it writes down). The keyboard alone is checked too: the
page opens with the keyboard on one of its controls, Tab goes from there through every control
it lists in their reading order (the tree's order) and comes back round, Return (Space for a
switch, tile or chip) on a control has the effect its assistive press has, and Escape leaves a
dialog or sheet that a press opened. A page with sections (the store's, the admin panel's tabs)
is walked once for each of them. Failures are listed by route and item; the exit status is 1
when there is any.

The round and the shards of the route table run side by side, each with an X display, a session
bus and a home of its own (PYLO_A11Y_SHARDS shards; unless set, one for every two processors
this may use, at most four); PYLO_A11Y_TRACE=1 prints each
press as it is made.

    walk_routes.py --program PYLO_HUB --standin STANDIN_SERVER --certs DIR [--route /menu ...]
"""
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# The route table: each location the router knows, the user it is walked as, and the texts a
# sighted user reads there (titles, explanations, badges) that must be in the tree; the walk of a
# page starts once they are. A fourth entry names the section of the page that is opened first
# (its tab, pressed before the walk). The news article is the stand-in's first record. "/login"
# is walked before the sign-in.
ROUTES = [
    ("/login", None, ["Войти"]),
    ("/schedule", "admin", ["Режим работы не выбран", "Выберите режим работы, чтобы увидеть расписание"]),
    ("/news", "admin", ["Начало учебного года"]),
    ("/menu", "admin", ["Админ панель"]),
    ("/workmode", "admin", ["Режим работы"]),
    ("/appearance", "admin", ["Оформление"]),
    ("/devices", "admin", ["Устройства"]),
    ("/notifications_settings", "admin", ["Уведомления", "Разрешить уведомления"]),
    ("/about", "admin", ["О приложении"]),
    ("/news/n1", "admin", ["Начало учебного года", "Занятия начинаются", "Что важно знать"]),
    ("/store", "admin", ["Расширения"]),
    ("/store", "admin", ["Расширения", "Магазин"], "Магазин"),
    ("/admin", "admin", ["Панель администратора"]),
    ("/admin", "admin", ["Панель администратора"], "Аналитика"),
    ("/admin", "admin", ["Панель администратора"], "Новости"),
    ("/admin", "admin", ["Панель администратора"], "Пользователи"),
    ("/admin", "admin", ["Панель администратора"], "Преподаватели"),
    ("/admin", "admin", ["Панель администратора"], "Расширения"),
    ("/admin", "admin", ["Панель администратора"], "Рассылка"),
    ("/timetravel", "admin", ["РЕАЛЬНОЕ ВРЕМЯ", "Выбранное время"]),
    ("/devmode", "admin", ["Кабинет разработчика"]),
    ("/shader_test", "admin", ["Liquid Glass Components"]),
    ("/report", "admin", ["Сообщить о проблеме"]),
    ("/custom_themes", "admin", ["Мои темы"]),
    ("/themes_catalog", "admin", ["Каталог тем"]),
    ("/theme_editor", "admin", ["Основное"]),
]

# Roles a user operates; each of them needs a name.
CONTROLS = {
    "push button", "toggle button", "check box", "radio button", "text", "password text", "entry",
    "combo box", "slider", "spin button", "link", "menu item", "check menu item",
    "radio menu item", "page tab", "switch",
}
FIELDS = {"text", "password text", "entry"}
# Switches, tiles and chips: the role itself says that the control is on or off, and the checked
# state says which. (Qt's bridge does not pass a checkable flag on, so its absence says nothing;
# instead a press on each of them must turn its checked state over, see check_presses.)
TWO_STATE = {"check box", "radio button", "toggle button", "switch"}
# Tabs say which of them is the current one by being selectable and one of them selected.
TAB = "page tab"
# Texts a screen reader reads out as they stand; one of them twice in a row is heard twice.
READ_OUT = {"label", "static", "heading", "image"}
# What a press may open that Escape has to close again.
DIALOGS = {"dialog", "alert", "file chooser"}
# The usage-data question is answered, never waved away.
UNDISMISSABLE = {"Анонимная аналитика"}
PRESSABLE = {"push button", "toggle button", "check box", "radio button", "link", "menu item",
             "page tab", "switch"}
# Buttons whose press ends what the walk stands on; the sign-out is pressed by the flow at the end.
# Then those whose effect is outside the window, where the walk cannot see it: the links that
# hand an address to the desktop's web browser.
NOT_PRESSED = {"Выйти", "Выйти из аккаунта", "Выход", "Закрыть", "Свернуть", "Развернуть",
               "Сайт проекта", "Пользовательское соглашение", "Политика конфиденциальности",
               "пользовательское соглашение", "политику конфиденциальности", "Открыть в браузере"}
# The About page's version line counts taps towards the developer's mode: one press rightly
# shows nothing.
NOT_PRESSED_PREFIXES = ("Version ",)

# The title bar's caption buttons are the window's, as the desktop's are for other windows: the
# window manager's keys do what they do, and Tab does not stop at them.
CAPTION_BUTTONS = {"Свернуть", "Развернуть", "Восстановить", "Закрыть"}
CAPTION_HEIGHT = 36
# The keys the walk sends, as X key symbols.
KEYS = {"Tab": 0xff09, "Shift+Tab": 0xfe20, "Return": 0xff0d, "space": 0x20, "Escape": 0xff1b,
        "Left": 0xff51, "Right": 0xff53}
# How long a key has to move the keyboard's focus.
KEY_EFFECT_S = 2.0

# The tree is taken as settled once it stayed the same over this many looks this far apart
# (a page's entry animations and the texts' labels, which follow a frame, are done by then).
STABLE_LOOKS = 3
LOOK_S = 0.2
# How long a press has to show its effect.
PRESS_EFFECT_S = 5
START_TIMEOUT_S = 90

# The stand-in's first article: its headings (the title and one in its body) and the link inside
# its last paragraph, with the address that link hands to the browser.
ARTICLE_HEADINGS = ["Начало учебного года", "Что важно знать"]
ARTICLE_LINK = ("сайте университета", "https://pylo.example/news/start")

# The program hands an address to the desktop's browser through xdg-open, found on its PATH; the
# walk puts one of its own first there, which writes the address down instead of starting one.
BROWSER_STAND_IN = """#!/bin/sh
printf '%s\\n' "$1" >> "$PYLO_A11Y_OPENED"
"""


class Failures:
    def __init__(self):
        self.items = []

    def add(self, route, item, problem):
        self.items.append((route, item, problem))
        print(f"FAIL {route} | {item} | {problem}", flush=True)


def states_of(node):
    states = node.get_state_set()
    return {name for name in ("showing", "visible", "checked", "selected", "selectable", "focused", "enabled")
            if states.contains(getattr(Atspi.StateType, name.upper()))}


def text_of(node):
    try:
        iface = node.get_text_iface()
        if iface is None:
            return ""
        return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node)) or ""
    except Exception:  # a node that went away while it was read
        return ""


class Node:
    """One accessible object as read once: what the checks look at."""

    def __init__(self, accessible, path, parent):
        self.accessible = accessible
        self.path = path
        self.role = accessible.get_role_name() or ""
        self.name = (accessible.get_name() or "").strip()
        self.description = (accessible.get_description() or "").strip()
        self.states = states_of(accessible)
        self.parent = parent
        # Shown, or scrolled out of the window under a shown parent; set by the walk.
        self.reachable = False
        self.window_box = self.extents() if self.role in ("frame", "window") else None
        self.actions = []
        try:
            action = accessible.get_action_iface()
            if action is not None:
                self.actions = [Atspi.Action.get_action_name(accessible, i) for i in range(Atspi.Action.get_n_actions(accessible))]
        except Exception:
            self.actions = []
        self.text = text_of(accessible) if self.role in FIELDS or self.role == "paragraph" else ""

    @property
    def showing(self):
        """What a user reaches on the page: drawn in the window, or out of it where scrolling
        brings it (see out_of_view)."""
        return self.reachable

    @property
    def parent_showing(self):
        return self.parent is None or self.parent.reachable

    def extents(self):
        """Where the object is on the screen, as (x, y, width, height); None when it cannot say."""
        try:
            rect = Atspi.Component.get_extents(self.accessible, Atspi.CoordType.SCREEN)
            return rect.x, rect.y, rect.width, rect.height
        except Exception:
            return None

    def label(self):
        return f"{self.role} '{self.name}'" if self.name else f"{self.role} at {self.path}"

    def readable(self):
        return " ".join(part for part in (self.name, self.description, self.text) if part)


def walk(application):
    nodes = []
    frames = []

    def visit(accessible, path, parent, depth):
        if depth > 80 or len(nodes) > 6000:
            return
        try:
            node = Node(accessible, path, parent)
        except Exception:
            return
        if "showing" in node.states:
            node.reachable = True
        elif node.parent_showing and frames:
            node.reachable = out_of_view(node, frames[0])
        if node.reachable and node.role in ("frame", "window") and not frames:
            frames.append(node)
        nodes.append(node)
        try:
            count = accessible.get_child_count()
        except Exception:
            return
        for i in range(count):
            try:
                child = accessible.get_child_at_index(i)
            except Exception:
                continue
            if child is not None:
                visit(child, f"{path}/{i}", node, depth + 1)

    visit(application, "", None, 0)
    return nodes


def signature(nodes):
    """What a sighted user sees, as the tree says it: the shown objects, their names and states."""
    return tuple((n.role, n.name, tuple(sorted(n.states & {"checked", "selected"}))) for n in nodes if n.showing)


def still_signature(nodes):
    """The signature with every digit alike: a clock or a countdown that ticks on its own leaves
    it as it is, so a page that shows one still settles."""
    return tuple((role, re.sub(r"\d", "0", name), states) for role, name, states in signature(nodes))


def find_application(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


class Program:
    """The program in its own home, against the stand-in; one instance at a time."""

    def __init__(self, args, home, base, pin):
        self.args, self.home, self.base, self.pin = args, home, base, pin
        self.process = None
        self.application = None
        self.kept = None
        self.focus_watch = FocusWatch()

    # What the program keeps of the user: its settings, databases and caches.
    KEPT = ("config", "data", "cache", "Documents")

    def keep(self):
        """Remembers the program's files as they are now (signed in, nothing pressed yet): every
        later start begins from them, so that what one press stored (a simulated time, a theme,
        a switch) cannot change what the next press or route finds."""
        self.stop()
        self.kept = os.path.join(os.path.dirname(self.home), "kept")
        shutil.rmtree(self.kept, ignore_errors=True)
        for name in self.KEPT:
            if os.path.isdir(os.path.join(self.home, name)):
                shutil.copytree(os.path.join(self.home, name), os.path.join(self.kept, name), symlinks=True)

    def restore(self):
        for name in self.KEPT:
            shutil.rmtree(os.path.join(self.home, name), ignore_errors=True)
            if os.path.isdir(os.path.join(self.kept, name)):
                shutil.copytree(os.path.join(self.kept, name), os.path.join(self.home, name), symlinks=True)

    def start(self, route=None):
        self.stop()
        if self.kept:
            self.restore()
        env = dict(os.environ)
        runtime = os.path.join(self.home, "run")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env.update({
            "XDG_RUNTIME_DIR": runtime,
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
            "XDG_DATA_HOME": os.path.join(self.home, "data"),
            "XDG_CACHE_HOME": os.path.join(self.home, "cache"),
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
            "PYLO_API_BASE_URL": self.base, "PYLO_SITE_BASE_URL": self.base,
            "PYLO_THEMES_BASE_URL": self.base, "PYLO_ASSET_BASE_URL": self.base,
            "PYLO_PRODUCT_DOMAIN": "127.0.0.1",
            "PYLO_API_CERT_PINS": self.pin,
            "PYLO_EXTRA_CA_FILE": os.path.join(self.args.certs, "ca.pem"),
        })
        env.pop("PYLO_OPEN_ROUTE", None)
        if route:
            env["PYLO_OPEN_ROUTE"] = route
        bin_dir = os.path.join(self.home, "bin")
        os.makedirs(bin_dir, exist_ok=True)
        browser = os.path.join(bin_dir, "xdg-open")
        with open(browser, "w") as f:
            f.write(BROWSER_STAND_IN)
        os.chmod(browser, 0o755)
        env["PATH"] = bin_dir + os.pathsep + env.get("PATH", "/usr/bin:/bin")
        env["PYLO_A11Y_OPENED"] = self.opened_file()
        log = os.path.join(self.home, "program.log")

        def launch():
            with open(log, "ab") as err:
                self.process = subprocess.Popen([self.args.program], env=env, stdout=subprocess.DEVNULL, stderr=err)

        refusals = 0
        launch()
        deadline = time.monotonic() + START_TIMEOUT_S
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                with open(log, errors="replace") as f:
                    tail = "".join(f.readlines()[-12:])
                # Now and then, with other X servers starting and stopping beside it, the display
                # turns one client away (seen once in tens of walks) and takes the next. That is
                # the test machine, not the program: start it again, and say so.
                display = os.environ.get("DISPLAY", "")
                if "could not connect to display" in tail and refusals < 2 and display_answers(display):
                    refusals += 1
                    socket = "/tmp/.X11-unix/X" + display.lstrip(":")
                    print(f"note: display {display} turned the program away once (its socket "
                          f"{'is there' if os.path.exists(socket) else 'is gone'}); starting it again", flush=True)
                    launch()
                    continue
                raise RuntimeError(f"the program ended with {self.process.returncode}; its last output:\n{tail}")
            self.application = find_application(self.process.pid)
            if self.application is not None and self.frame() is not None:
                return
            time.sleep(0.3)
        raise RuntimeError("the program did not appear on the accessibility bus")

    def opened_file(self):
        return os.path.join(self.home, "opened.txt")

    def opened(self):
        """The addresses the program handed to the browser so far, oldest first."""
        try:
            with open(self.opened_file()) as f:
                return [line.strip() for line in f if line.strip()]
        except FileNotFoundError:
            return []

    def wait_opened(self, count, timeout=PRESS_EFFECT_S):
        """The addresses handed to the browser once there are more than `count` of them (or as
        they are after `timeout`)."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            now = self.opened()
            if len(now) > count:
                return now
            time.sleep(LOOK_S)
        return self.opened()

    def frame(self):
        try:
            for i in range(self.application.get_child_count()):
                child = self.application.get_child_at_index(i)
                if child is not None and child.get_role_name() in ("frame", "window"):
                    return child
        except Exception:
            return None
        return None

    def settled(self, until=None):
        """The tree once `until` holds of it (a page's own texts are there) and it stopped
        changing (a page loads, the texts' labels follow it); as it is after 20 s otherwise."""
        last, same = None, 0
        deadline = time.monotonic() + 20
        while True:
            nodes = walk(self.application)
            now = still_signature(nodes)
            same = same + 1 if now == last else 0
            if (until is None or until(nodes)) and same >= STABLE_LOOKS - 1:
                return nodes
            if time.monotonic() > deadline:
                return nodes
            last = now
            time.sleep(LOOK_S)

    def settled_as(self, wanted, timeout=PRESS_EFFECT_S):
        """Whether the tree comes back to `wanted` (a still_signature) within `timeout`."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if still_signature(walk(self.application)) == wanted:
                return True
            time.sleep(LOOK_S)
        return False

    def stop(self):
        if self.process is not None and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(10)
        self.process = None
        self.application = None


def any_of(predicate):
    """A tree holds it when one of its objects is what `predicate` accepts."""
    return lambda nodes: any(predicate(n) for n in nodes)


def reads(texts):
    """A tree holds it when every one of `texts` is read somewhere on the page."""
    def holds(nodes):
        readable = [n.readable() for n in nodes if n.showing]
        return all(any(text in r for r in readable) for text in texts)
    return holds


def named(nodes, role, name):
    for n in nodes:
        if n.showing and n.role in role and n.name == name:
            return n
    return None


def press(node):
    """A control's own action, as an assistive tool's activation does it. Qt lists "SetFocus"
    ahead of the press on a focusable item whose role has no action of its own (a tab), so the
    first action that is not the focus move is the one."""
    iface = node.accessible
    count = Atspi.Action.get_n_actions(iface)
    names = [Atspi.Action.get_action_name(iface, i) for i in range(count)]
    own = [i for i, action in enumerate(names) if action != "SetFocus"]
    Atspi.Action.do_action(iface, own[0] if own else 0)


class FocusWatch:
    """The object the keyboard moves to, as the bridge reports it (its focus events)."""

    def __init__(self):
        self.moves = []
        self.listener = Atspi.EventListener.new(self._moved)
        self.listener.register("object:state-changed:focused")

    def _moved(self, event):
        if event.detail1 == 1:
            self.moves.append(event.source)

    def pump(self):
        context = GLib.MainContext.default()
        while context.iteration(False):
            pass

    def clear(self):
        self.pump()
        self.moves = []

    def after_key(self, name, timeout=KEY_EFFECT_S):
        """Sends the key and answers the object the keyboard moved to (None when it did not)."""
        self.clear()
        send_key(name)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            self.pump()
            if self.moves:
                # The move settles within a moment: a scope passes the focus on to its child.
                time.sleep(0.1)
                self.pump()
                return self.moves[-1]
            time.sleep(0.02)
        return None


def send_key(name):
    Atspi.generate_keyboard_event(KEYS[name], None, Atspi.KeySynthType.SYM)


def focused_node(nodes):
    """The object the keyboard is on. Qt says "focused" of the focus scopes around it too (a
    dialog, a page): the deepest of them, the last in the tree's order, is the one."""
    found = None
    for n in nodes:
        if n.showing and "focused" in n.states and n.role not in ("frame", "window"):
            found = n
    return found


def keyboard_items(nodes):
    """What Tab has to reach on the page, in the tree's order: each shown, available control,
    but the title bar's caption buttons; the items of a list are reached as the list is (it is one
    stop of Tab, its arrows move between them)."""
    frame = next((n for n in nodes if n.role in ("frame", "window") and n.showing), None)
    top = frame.window_box[1] if frame is not None and frame.window_box else 0
    items = []
    for n in nodes:
        if not (n.showing and n.role in CONTROLS and n.actions and "enabled" in n.states):
            continue
        if n.name in CAPTION_BUTTONS:
            box = n.extents()
            if box is not None and box[1] < top + CAPTION_HEIGHT:
                continue
        if in_list(n):
            continue
        items.append(n)
    return items


def in_list(node):
    parent = node.parent
    while parent is not None:
        if parent.role in ("list", "list box"):
            return True
        parent = parent.parent
    return False


def check_keyboard(program, route, nodes, failures):
    """The page opens with the keyboard on a control of it; Tab from there reaches each control
    it lists, in their order, and comes back round."""
    first = focused_node(nodes)
    if first is None:
        failures.add(route, "keyboard", "the page opens with the keyboard nowhere")
        return
    if route == "/login" and first.name != "Логин":
        failures.add(route, "keyboard", f"the page opens with the keyboard on {first.label()}, not on 'Логин'")
    wanted = keyboard_items(nodes)
    order = {n.accessible: i for i, n in enumerate(wanted)}
    watch = program.focus_watch
    visits = []
    current = first.accessible
    # Tab also goes through controls scrolled out of the window (the page brings each into
    # view), which the list above leaves out: room for those in the round.
    beyond = sum(1 for n in nodes if not n.showing and n.role in CONTROLS and n.actions)
    # The shown controls of a list are not listed above, yet where they take Tab themselves (the
    # feed's cards, a catalog card's heart and "Установить") each is a stop on the way round, as
    # those of a list scrolled out of the window are already counted among the ones beyond.
    in_lists = sum(1 for n in nodes if n.showing and n.role in CONTROLS and n.actions and in_list(n))
    alone = all(n.accessible == first.accessible for n in wanted)
    for _ in range(len(wanted) + beyond + in_lists + 4):
        moved = watch.after_key("Tab")
        if moved is None:
            # The page's one control: Tab comes round to it at once, and says nothing.
            if not alone:
                failures.add(route, "keyboard", f"Tab from {describe(current)} moves the keyboard nowhere")
            break
        current = moved
        if current == first.accessible:
            break
        visits.append(current)
    else:
        failures.add(route, "keyboard", "Tab does not come back round to where the page began")
    reached = [order[a] for a in visits if a in order]
    for n in wanted:
        if n.accessible not in visits and n.accessible != first.accessible:
            failures.add(route, n.label(), "Tab never reaches it")
    # In reading order: from where the page began, each control after the one before it (once round).
    start = order.get(first.accessible, -1)
    unrolled = [i if i > start else i + len(wanted) for i in reached]
    for before, after in zip(unrolled, unrolled[1:]):
        if after < before:
            failures.add(route, wanted[after % len(wanted)].label(),
                         f"Tab reaches it after {wanted[before % len(wanted)].label()}, out of reading order")
            break


def describe(accessible):
    try:
        return f"{accessible.get_role_name()} '{accessible.get_name()}'"
    except Exception:
        return "an object that went away"


def keyboard_press(program, node):
    """Gives the control the keyboard and presses Return on it (Space on a switch, tile or
    chip). False when it cannot take the keyboard."""
    try:
        if not Atspi.Component.grab_focus(node.accessible):
            return False
    except Exception:
        return False
    deadline = time.monotonic() + KEY_EFFECT_S
    while time.monotonic() < deadline:
        if "focused" in states_of(node.accessible):
            break
        time.sleep(0.05)
    else:
        return False
    send_key("space" if node.role in TWO_STATE else "Return")
    return True


def type_into(node, text):
    Atspi.EditableText.set_text_contents(node.accessible, text)


def sign_in(program, failures, user):
    nodes = program.settled(until=any_of(lambda n: n.name == "Войти"))
    login = named(nodes, {"text", "entry"}, "Логин")
    password = named(nodes, {"password text"}, "Пароль")
    submit = named(nodes, {"push button"}, "Войти")
    for what, node in (("field 'Логин'", login), ("password field 'Пароль'", password), ("button 'Войти'", submit)):
        if node is None:
            failures.add("/login", what, "not found by its name")
    if not (login and password and submit):
        return False
    type_into(login, user)
    type_into(password, user)
    press(submit)
    nodes = program.settled(until=any_of(lambda n: n.showing and n.name == "Расписание"))
    if named(nodes, PRESSABLE | {"page tab", "list item"}, "Расписание") is None:
        failures.add("/login", "sign-in", "the frame with its tab 'Расписание' did not follow")
        return False
    return True


def answer_the_question(program, failures):
    """Declines the usage-data question the first sign-in asks, so that the pages are walked
    without it: open, it is modal and rightly keeps Tab to itself. The rounds walk it."""
    question = wait_for(program, lambda n: n.role in DIALOGS and n.name == "Анонимная аналитика", 15)
    if question is None:
        return
    decline = named(walk(program.application), {"push button"}, "Отклонить")
    if decline is None:
        failures.add("/", "the usage-data question", "its answer 'Отклонить' is not in the tree")
        return
    press(decline)
    deadline = time.monotonic() + PRESS_EFFECT_S
    while any(n.showing and n.name == "Анонимная аналитика" for n in walk(program.application)):
        if time.monotonic() > deadline:
            failures.add("/", "the usage-data question", "'Отклонить' does not answer it")
            return
        time.sleep(LOOK_S)


def out_of_view(node, frame):
    """Whether `node` lies wholly outside the window, where the page's scrolling would bring it.
    Qt's bridge says "not showing" of such an object just as of one that is not drawn at all,
    but gives it its place and size; it is reached by scrolling (and by a screen reader as it
    stands), so it is no hidden control."""
    box, window = node.extents(), frame.window_box
    if box is None or window is None:
        return False
    x, y, w, h = box
    fx, fy, fw, fh = window
    # Qt gives an object that is not drawn no size (and no place) at all.
    if w <= 0 or h <= 0:
        return False
    return x >= fx + fw or y >= fy + fh or x + w <= fx or y + h <= fy


def overlap(a, b):
    """Whether two objects share some of the screen (or either cannot say where it is)."""
    box_a, box_b = a.extents(), b.extents()
    if box_a is None or box_b is None:
        return True
    ax, ay, aw, ah = box_a
    bx, by, bw, bh = box_b
    return ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah


def check_page(route, nodes, expected, failures):
    frames = [n for n in nodes if n.role in ("frame", "window") and n.showing]
    if not frames or not frames[0].name:
        failures.add(route, "window", "the window has no name")
    seen = {}
    for n in nodes:
        if n.showing:
            if n.role in CONTROLS and not n.name:
                failures.add(route, n.label(), "a control without a name")
            if n.role in ("unknown", "invalid", "filler") and n.actions:
                failures.add(route, n.label(), "a control without a role")
            if n.role == TAB and "selectable" not in n.states:
                failures.add(route, n.label(), "says nothing of being the current tab or not")
        elif n.parent_showing and n.role in CONTROLS and n.actions:
            failures.add(route, n.label(), "not shown, yet in the tree and pressable")
        if n.showing and n.role in READ_OUT and n.name:
            # The same text read out twice for one thing drawn: two objects of one parent with one
            # name in one place. Two places that show the same text (the clock and the chosen
            # time in the same second) are two things a sighted user reads too.
            key = (n.path.rsplit("/", 1)[0], n.name)
            if any(overlap(n, other) for other in seen.get(key, [])):
                failures.add(route, n.label(), "the same text twice under one parent")
            seen.setdefault(key, []).append(n)
    tab_lists = {}
    for n in nodes:
        if n.showing and n.role == TAB:
            tab_lists.setdefault(n.path.rsplit("/", 1)[0], []).append(n)
    for tabs in tab_lists.values():
        for t in tabs:
            # A magnifier follows a tab, and a reader's review points at it, by its place.
            box = t.extents()
            if box is None or box[2] <= 0 or box[3] <= 0:
                failures.add(route, t.label(), "says no place on the screen")
        current = [t.name for t in tabs if "selected" in t.states]
        if len(current) != 1:
            names = ", ".join(f"'{t.name}'" for t in tabs)
            failures.add(route, f"tabs {names}", f"{len(current)} of them say they are the current one")
    for text in expected:
        if not reads([text])(nodes):
            failures.add(route, f"text '{text}'", "shown on the page but not in the tree")


def does_rightly_nothing(node):
    """The current tab or the chosen one of a set of tiles: choosing it again rightly does nothing.
    So does a control that says it is unavailable (a switch under the notifications' master
    switch while that is off)."""
    return ((node.role == TAB and "selected" in node.states) or (node.role == "radio button" and "checked" in node.states)
            or "enabled" not in node.states)


def checked_now(program, role, name):
    """Whether the shown control of this role and name says it is checked now, read from the
    tree afresh (a press may rebuild the row it sits in: the catalog's category chips are made
    anew from the themes each category loads); None once none is shown."""
    node = named(walk(program.application), {role}, name)
    return None if node is None else "checked" in node.states


def check_presses(program, route, nodes, expected, failures, section=None):
    """Each shown button, pressed from the keyboard (Return, or Space on a switch, tile or chip),
    changes what the page shows; a switch, tile or chip turns its own checked state over and its
    assistive press (what a screen reader's activation does) turns it back. A dialog or sheet the
    press opened closes with Escape."""
    label = route if section is None else f"{route} ({section})"
    buttons = [(n.role, n.name) for n in nodes if n.showing and n.role in PRESSABLE and n.name
               and n.name not in NOT_PRESSED and not n.name.startswith(NOT_PRESSED_PREFIXES)
               and n.actions and not does_rightly_nothing(n)]
    for role, name in dict.fromkeys(buttons):
        if section is not None and name == section:
            continue
        before = program.settled(until=reads(expected))
        target = named(before, {role}, name)
        if target is None or does_rightly_nothing(target):
            continue
        was_checked = "checked" in target.states
        if os.environ.get("PYLO_A11Y_TRACE"):
            print(f"  press {route} {role} '{name}' at {time.monotonic():.1f}", flush=True)
        dialogs_before = {n.accessible for n in before if n.showing and n.role in DIALOGS}
        opened_before = len(program.opened())
        try:
            if not keyboard_press(program, target):
                failures.add(label, f"{role} '{name}'", "it cannot take the keyboard")
                press(target)
        except Exception as error:
            failures.add(label, f"{role} '{name}'", f"its press failed: {error}")
            continue
        deadline = time.monotonic() + PRESS_EFFECT_S
        while True:
            after = walk(program.application)
            changed = signature(after) != signature(before)
            now = named(after, {role}, name)
            # One that has gone from the tree went with the page it was on: that is a change too.
            turned = role not in TWO_STATE or now is None or ("checked" in now.states) != was_checked
            # A link's effect is outside the window: the address it handed to the browser.
            handed_on = role == "link" and len(program.opened()) > opened_before
            if (changed and turned) or handed_on or time.monotonic() > deadline:
                break
            time.sleep(LOOK_S)
        if handed_on and not changed:
            continue
        if not changed:
            failures.add(label, f"{role} '{name}'", "a press changed nothing on screen")
            continue
        opened = [n for n in after if n.showing and n.role in DIALOGS and n.accessible not in dialogs_before
                  and n.name not in UNDISMISSABLE]
        if opened:
            send_key("Escape")
            deadline = time.monotonic() + PRESS_EFFECT_S
            while time.monotonic() < deadline:
                shown = {n.accessible for n in walk(program.application) if n.showing and n.role in DIALOGS}
                if not any(d.accessible in shown for d in opened):
                    break
                time.sleep(LOOK_S)
            else:
                failures.add(label, f"{role} '{name}'", f"Escape does not close the {opened[0].label()} it opened")
            program.start(route)
            open_section(program, label, expected, section, failures)
            continue
        if not turned:
            failures.add(label, f"{role} '{name}'", "an assistive press did not turn its checked state over")
        elif role in TWO_STATE and role != "radio button" and now is not None:
            # Turned back, so that the next ones find the page as it was: the notifications'
            # master switch turned off would leave every switch under it unavailable.
            press(now)
            deadline = time.monotonic() + PRESS_EFFECT_S
            while checked_now(program, role, name) != was_checked and time.monotonic() < deadline:
                time.sleep(LOOK_S)
            # A switch turned back leaves the page as it was: no restart is needed for the next.
            if checked_now(program, role, name) == was_checked and program.settled_as(still_signature(before)):
                continue
        # The press led elsewhere or opened something: the next button starts from the page again.
        program.start(route)
        open_section(program, label, expected, section, failures)


def wait_for(program, predicate, timeout=30):
    """The first shown object that `predicate` accepts, once the tree holds one; or None."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for n in walk(program.application):
            if n.showing and predicate(n):
                return n
        time.sleep(0.5)
    return None


def choose_student_mode(program, failures, route):
    """Chooses the work mode "Студент" with the stand-in's first faculty and group by names and
    actions alone, from the schedule tab that asks for one, until the week shows."""
    steps = [
        ("the invitation to choose a work mode", lambda n: n.role == "push button" and n.name == "Выбрать режим"),
        ("the mode tile 'Студент'", lambda n: n.role == "radio button" and n.name == "Студент"),
        ("the faculty selector", lambda n: n.role == "combo box" and n.name.startswith("Факультет")),
        ("a faculty", lambda n: n.role == "list item" and n.actions),
        ("the group selector", lambda n: n.role == "combo box" and n.name.startswith("Группа")),
        ("a group", lambda n: n.role == "list item" and n.actions),
        ("the button 'Сохранить и продолжить'", lambda n: n.role == "push button" and n.name == "Сохранить и продолжить"),
    ]
    for what, predicate in steps:
        node = wait_for(program, predicate)
        if node is None:
            failures.add(route, what, "not found by its name and role")
            return False
        press(node)
        time.sleep(1.0)
    week = wait_for(program, lambda n: (n.role == "list item" and re.search(r"\d\d:\d\d", n.name))
                    or n.name == "На этой неделе пар нет")
    if week is None:
        failures.add(route, "the week", "neither a lesson nor the empty week is in the tree")
        return False
    return True


def run_flow(program, failures):
    """A screen-reader user's round: sign-in, the work mode, the week, an article (its headings
    and the link inside its text, followed), sign-out, by names and actions alone."""
    route = "flow"
    program.start()
    if not sign_in(program, failures, "student"):
        return
    if not choose_student_mode(program, failures, route):
        return
    news = wait_for(program, lambda n: n.role == "page tab" and n.name == "Новости")
    if news is None:
        failures.add(route, "the tab 'Новости'", "not found")
        return
    press(news)
    card = wait_for(program, lambda n: n.role == "push button" and n.name == "Начало учебного года")
    if card is None:
        failures.add(route, "the news card 'Начало учебного года'", "not found")
        return
    press(card)
    body = wait_for(program, lambda n: "Занятия начинаются" in n.readable() and n.role != "push button")
    if body is None:
        failures.add(route, "the article's body", "its text cannot be read")
        return
    check_article(program, failures, route)
    # The article's own close (or back) button: the one nearest to its body in the tree, not
    # the title bar's "Закрыть", which would send the window to the tray (the sheet's body and
    # its header can lie as far from each other in the tree as from the title bar).
    nodes = walk(program.application)
    frame = next((n for n in nodes if n.role in ("frame", "window") and n.showing), None)
    top = frame.window_box[1] if frame is not None and frame.window_box else 0

    def in_title_bar(node):
        box = node.extents()
        return node.name in CAPTION_BUTTONS and box is not None and box[1] < top + CAPTION_HEIGHT

    closers = [n for n in nodes if n.showing and n.role == "push button" and n.name in ("Закрыть", "Назад")
               and not in_title_bar(n)]
    if not closers:
        failures.add(route, "the article's close button", "not found")
        return
    press(max(closers, key=lambda n: len(os.path.commonprefix([n.path.split("/"), body.path.split("/")]))))
    menu = wait_for(program, lambda n: n.role == "page tab" and n.name == "Меню")
    if menu is None:
        failures.add(route, "the tab 'Меню'", "not found")
        return
    press(menu)
    leave = wait_for(program, lambda n: n.role == "push button" and n.name.startswith("Выйти"))
    if leave is None:
        failures.add(route, "the sign-out button", "not found")
        return
    press(leave)
    confirm = wait_for(program, lambda n: n.role == "push button" and n.name == "Выйти"
                       and n.accessible != leave.accessible, 10)
    if confirm is not None:
        press(confirm)
    if wait_for(program, lambda n: n.role == "push button" and n.name == "Войти") is None:
        failures.add(route, "sign-out", "the sign-in page did not follow")


def check_article(program, failures, route):
    """The open article as a screen reader goes through it: each heading by the heading role with
    its text, and the link inside a paragraph by the link role with its text, whose assistive
    press hands its address to the browser."""
    link_name, address = ARTICLE_LINK
    nodes = program.settled(until=any_of(lambda n: n.showing and n.role == "link" and n.name == link_name))
    for heading in ARTICLE_HEADINGS:
        found = [n for n in nodes if n.showing and n.name == heading and n.role != "push button"]
        if not found:
            failures.add(route, f"the heading '{heading}'", "not in the tree")
        elif not any(n.role == "heading" for n in found):
            roles = ", ".join(sorted({n.role for n in found}))
            failures.add(route, f"the heading '{heading}'", f"read as {roles}, not as a heading")
    link = named(nodes, {"link"}, link_name)
    if link is None:
        failures.add(route, f"the link '{link_name}'", "not in the tree by the link role and its text")
        return
    if not link.actions:
        failures.add(route, link.label(), "has no action to follow it")
        return
    before = len(program.opened())
    press(link)
    opened = program.wait_opened(before)
    if opened[before:] != [address]:
        failures.add(route, link.label(), f"its press handed {opened[before:]} to the browser, not ['{address}']")


def run_keys(program, failures):
    """A keyboard user's round, no pointer and no assistive action: signing in, answering the
    usage-data question, choosing a work mode, stepping the weeks, opening and closing an article,
    changing the theme and signing out. Each key is printed as it is pressed."""
    route = "keys"
    watch = program.focus_watch
    program.start()
    pressed = []

    def key(name, times=1):
        for _ in range(times):
            pressed.append(name)
            send_key(name)
            time.sleep(0.15)

    def type_text(text):
        pressed.append(f"'{text}'")
        Atspi.generate_keyboard_event(0, text, Atspi.KeySynthType.STRING)
        time.sleep(0.3)

    def focused_now():
        return focused_node(walk(program.application))

    def tab_to(predicate, what, limit=40):
        """Tab until the keyboard is on what `predicate` accepts."""
        now = focused_now()
        for _ in range(limit):
            if now is not None and predicate(now):
                return now
            pressed.append("Tab")
            moved = watch.after_key("Tab")
            now = focused_now() if moved is not None else now
        failures.add(route, what, "Tab does not reach it")
        return None

    def step(what):
        print(f"keys: {what}: {' '.join(pressed)}", flush=True)
        pressed.clear()

    nodes = program.settled(until=any_of(lambda n: n.name == "Войти"))
    first = focused_node(nodes)
    if first is None or first.name != "Логин":
        failures.add(route, "sign-in", "the page does not open with the keyboard in 'Логин'")
        return
    type_text("student")
    key("Return")
    now = focused_now()
    if now is None or now.name != "Пароль":
        failures.add(route, "sign-in", "Return in 'Логин' does not move on to 'Пароль'")
        return
    type_text("student")
    key("Return")
    if wait_for(program, lambda n: n.role == TAB and n.name == "Расписание") is None:
        failures.add(route, "sign-in", "Return in 'Пароль' does not sign in")
        return
    step("signed in")

    question = wait_for(program, lambda n: n.role in DIALOGS and n.name == "Анонимная аналитика", 15)
    if question is None:
        failures.add(route, "the usage-data question", "not asked after the first sign-in")
        return
    if tab_to(lambda n: n.name == "Разрешить", "the answer 'Разрешить'") is None:
        return
    # Space, which every button of the program takes (Return too, on the kit's).
    key("space")
    deadline = time.monotonic() + PRESS_EFFECT_S
    while any(n.showing and n.name == "Анонимная аналитика" for n in walk(program.application)):
        if time.monotonic() > deadline:
            failures.add(route, "the usage-data question", "Space on 'Разрешить' does not answer it")
            return
        time.sleep(LOOK_S)
    step("answered the usage-data question")

    # In a list the keyboard is on its current row, which says it is focused as the list does.
    for what, predicate, finish in [
        ("the invitation to choose a work mode", lambda n: n.role == "push button" and n.name == "Выбрать режим", "Return"),
        ("the mode tile 'Студент'", lambda n: n.role == "radio button" and n.name == "Студент", "space"),
        ("the faculty selector", lambda n: n.role == "combo box" and n.name.startswith("Факультет") and "enabled" in n.states, "Return"),
        ("the faculty list", lambda n: n.role in ("list", "list box", "list item"), "Return"),
        ("the group selector", lambda n: n.role == "combo box" and n.name.startswith("Группа") and "enabled" in n.states, "Return"),
        ("the group list", lambda n: n.role in ("list", "list box", "list item"), "Return"),
        ("the button 'Сохранить и продолжить'", lambda n: n.role == "push button" and n.name == "Сохранить и продолжить", "Return"),
    ]:
        deadline = time.monotonic() + 15
        node = None
        while node is None and time.monotonic() < deadline:
            node = tab_to(predicate, what, limit=30) if wait_for(program, predicate, 10) else None
        if node is None:
            return
        key(finish)
        time.sleep(1.0)
    if wait_for(program, lambda n: (n.role == "list item" and re.search(r"\d\d:\d\d", n.name))
                or n.name == "На этой неделе пар нет") is None:
        failures.add(route, "the week", "the work mode chosen by the keyboard shows no week")
        return
    step("chose a work mode")

    before = still_signature(program.settled())
    key("Right")
    if program.settled_as(before, timeout=3):
        failures.add(route, "the week", "the Right arrow does not step the timetable")
    key("Left")
    step("stepped the timetable")

    if tab_to(lambda n: n.role == TAB and n.name == "Новости", "the tab 'Новости'") is None:
        return
    key("Return")
    card = None
    if wait_for(program, lambda n: n.name == "Начало учебного года") is not None:
        card = tab_to(lambda n: n.role == "push button" and n.name == "Начало учебного года", "the news card")
    if card is None:
        return
    key("Return")
    # The article's text, not the card's own summary of it.
    def article(n):
        return "Занятия начинаются" in n.readable() and n.role != "push button"
    if wait_for(program, article) is None:
        failures.add(route, "the article", "Return on its card does not open it")
        return
    link_name, address = ARTICLE_LINK
    if tab_to(lambda n: n.role == "link" and n.name == link_name, f"the link '{link_name}'") is not None:
        before = len(program.opened())
        key("Return")
        opened = program.wait_opened(before)
        if opened[before:] != [address]:
            failures.add(route, f"the link '{link_name}'", f"Return on it handed {opened[before:]} to the browser")
    key("Escape")
    deadline = time.monotonic() + PRESS_EFFECT_S
    while any(n.showing and article(n) for n in walk(program.application)):
        if time.monotonic() > deadline:
            failures.add(route, "the article", "Escape does not close it")
            return
        time.sleep(LOOK_S)
    now = focused_now()
    if now is None or now.name != "Начало учебного года":
        failures.add(route, "the article", "closed, it does not give the keyboard back to its card")
    step("opened and closed an article")

    if tab_to(lambda n: n.role == TAB and n.name == "Меню", "the tab 'Меню'") is None:
        return
    key("Return")
    if wait_for(program, lambda n: n.name == "Оформление") is None or \
            tab_to(lambda n: n.name == "Оформление", "the row 'Оформление'") is None:
        return
    key("Return")
    if wait_for(program, lambda n: n.role == "radio button" and n.name == "Темная") is None or \
            tab_to(lambda n: n.name == "Темная", "the mode card 'Темная'") is None:
        return
    key("space")
    if wait_for(program, lambda n: n.name == "Темная" and "checked" in n.states, 5) is None:
        failures.add(route, "the theme", "Space on 'Темная' does not choose it")
    key("Escape")
    step("changed the theme")

    leave = None
    if wait_for(program, lambda n: n.name == "Выйти из аккаунта") is not None:
        leave = tab_to(lambda n: n.name == "Выйти из аккаунта", "the row 'Выйти из аккаунта'")
    if leave is None:
        return
    key("Return")
    if wait_for(program, lambda n: n.role == "push button" and n.name == "Выйти", 10) is None or \
            tab_to(lambda n: n.role == "push button" and n.name == "Выйти", "the answer 'Выйти'") is None:
        return
    key("Return")
    if wait_for(program, lambda n: n.role == "push button" and n.name == "Войти") is None:
        failures.add(route, "sign-out", "the sign-in page did not follow")
        return
    step("signed out")


def start_keyring(work):
    """A keyring of this bus's own, unlocked, so that no other suite's tokens sign the program in."""
    os.environ["XDG_DATA_HOME"] = os.path.join(work, "keyring-data")
    os.makedirs(os.environ["XDG_DATA_HOME"], exist_ok=True)
    result = subprocess.run(["gnome-keyring-daemon", "--unlock", "--components=secrets"], input="pylo-a11y-keyring",
                            capture_output=True, text=True, timeout=30)
    pid = None
    for line in result.stdout.splitlines():
        key, _, value = line.partition("=")
        if key == "GNOME_KEYRING_CONTROL":
            os.environ[key] = value
        elif key == "GNOME_KEYRING_PID":
            pid = int(value)
    return pid


def run_phase(args):
    """One phase on a session bus of its own: its keyring, its accessibility bus, its stand-in."""
    Atspi.set_timeout(5000, 30000)
    work = tempfile.mkdtemp(prefix="pylo-a11y-")
    helpers = []
    keyring_pid = None
    failures = Failures()
    try:
        keyring_pid = start_keyring(work)
        # The accessibility bus of this session: the program finds it when it starts.
        helpers.append(subprocess.Popen(["/usr/libexec/at-spi-bus-launcher"], stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL))
        time.sleep(1.0)
        standin = subprocess.Popen([args.standin, "--port", "0", "--cert", os.path.join(args.certs, "server.pem"),
                                    "--key", os.path.join(args.certs, "server.key"), "--control"],
                                   stdout=subprocess.PIPE, text=True)
        helpers.append(standin)
        match = re.search(r"listening on (\S+)", standin.stdout.readline())
        if not match:
            print("walk_routes: the stand-in did not start", file=sys.stderr)
            return 1
        base = match.group(1).rstrip("/")
        with open(os.path.join(args.certs, "server.sha256")) as f:
            pin = f.read().strip()
        program = Program(args, os.path.join(work, "home"), base, pin)
        os.makedirs(program.home)
        try:
            if args.phase == "flow":
                run_flow(program, failures)
            elif args.phase == "keys":
                run_keys(program, failures)
            else:
                walk_routes(program, args, failures)
        finally:
            program.stop()
            log = os.path.join(program.home, "program.log")
            if failures.items and os.path.exists(log):
                with open(log, errors="replace") as f:
                    tail = f.read()[-4000:]
                print("The program's last output:\n" + tail)
    finally:
        for helper in reversed(helpers):
            if helper.poll() is None:
                helper.send_signal(signal.SIGTERM)
                try:
                    helper.wait(10)
                except subprocess.TimeoutExpired:
                    helper.kill()
        if keyring_pid:
            try:
                os.kill(keyring_pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        shutil.rmtree(work, ignore_errors=True)
    name = args.phase if args.phase in ("flow", "keys") else f"routes {args.shard + 1}/{args.shards}"
    print(f"{name}: {len(failures.items)} failure(s)", flush=True)
    return 1 if failures.items else 0


def walk_routes(program, args, failures):
    wanted = set(args.route or [])
    signed_in = False
    routes = [r for r in ROUTES if not wanted or r[0] in wanted]
    for route, user, expected, *rest in routes[args.shard::args.shards]:
        section = rest[0] if rest else None
        name = route if section is None else f"{route} ({section})"
        started = time.monotonic()
        try:
            if user is None:
                program.start()
                nodes = program.settled(until=any_of(lambda n: n.name == "Войти"))
                check_page(route, nodes, expected, failures)
                check_keyboard(program, route, nodes, failures)
                continue
            if not signed_in:
                program.start()
                signed_in = sign_in(program, failures, user)
                if not signed_in:
                    return
                answer_the_question(program, failures)
                program.keep()
            program.start(route)
            if not open_section(program, name, expected, section, failures):
                continue
            nodes = program.settled(until=reads(expected))
            check_page(name, nodes, expected, failures)
            check_keyboard(program, name, nodes, failures)
            if not args.no_presses:
                check_presses(program, route, nodes, expected, failures, section)
        except Exception as error:
            failures.add(name, "page", f"the walk failed: {error}")
        finally:
            print(f"walked {name} in {time.monotonic() - started:.1f} s", flush=True)


def open_section(program, route, expected, section, failures):
    """Opens the page's section by its tab, from the keyboard as a user would: the keyboard goes
    to the tab and Return chooses it. True once it is the current one."""
    if section is None:
        return True
    nodes = program.settled(until=any_of(lambda n: n.role == TAB and n.name == section))
    tab = named(nodes, {TAB}, section)
    if tab is None:
        failures.add(route, f"section '{section}'", "its tab is not in the tree")
        return False
    if "selected" not in tab.states:
        if not keyboard_press(program, tab):
            failures.add(route, f"section '{section}'", "its tab cannot take the keyboard")
            press(tab)
        deadline = time.monotonic() + PRESS_EFFECT_S
        while time.monotonic() < deadline:
            now = named(walk(program.application), {TAB}, section)
            if now is not None and "selected" in now.states:
                break
            time.sleep(LOOK_S)
        else:
            failures.add(route, f"section '{section}'", "Return on its tab does not open it")
            return False
    # The walk starts where the page starts: the keyboard back at the page's first control is
    # not what a user finds after choosing a tab, so the section's own check begins at the tab.
    return True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--standin", required=True)
    parser.add_argument("--certs", required=True)
    parser.add_argument("--route", action="append", help="walk only these routes (and not the flow)")
    parser.add_argument("--no-presses", action="store_true")
    parser.add_argument("--phase", choices=("flow", "keys", "routes"))
    parser.add_argument("--shard", type=int, default=0, help=argparse.SUPPRESS)
    # Each shard keeps a program and its reader busy: about two processors' worth.
    default_shards = max(1, min(4, len(os.sched_getaffinity(0)) // 2))
    parser.add_argument("--shards", type=int, default=int(os.environ.get("PYLO_A11Y_SHARDS", default_shards)),
                        help="walk the routes in this many programs at once, each on an X display of its own")
    args = parser.parse_args()
    if args.phase:
        if not os.environ.get("DISPLAY"):
            print("walk_routes: no X display", file=sys.stderr)
            return 1
        # Stopped from outside (a test's timeout), the phase still stops what it started.
        signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
        return run_phase(args)
    return run_phases(args)


def display_answers(display):
    """Whether an X client can open `display` now."""
    return subprocess.call(["xdpyinfo", "-display", display], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL) == 0


def start_display():
    """An X server of its own for one phase, so that phases run side by side: (process, DISPLAY).
    A server that named its display but does not take clients on it (it lost the display to
    another one starting at the same moment) is replaced."""
    for _ in range(5):
        read_end, write_end = os.pipe()
        server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                                  pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as reader:
            number = reader.readline().strip()
        if number.isdigit() and server.poll() is None and display_answers(f":{number}"):
            return server, f":{number}"
        server.kill()
        server.wait()
    raise RuntimeError("Xvfb did not start")


def run_phases(args):
    """The flow and the shards of the route walk, at once, each on its own display and bus."""
    shards = max(1, args.shards)
    phases = ([] if args.route else [("flow", 0), ("keys", 0)]) + [("routes", i) for i in range(shards)]
    displays, children = [], []
    stopping = []
    signal.signal(signal.SIGTERM, lambda *_: stopping.append(True) or [c.terminate() for c in children])
    try:
        for phase, shard in phases:
            server, display = start_display()
            displays.append(server)
            env = dict(os.environ, DISPLAY=display)
            command = ["dbus-run-session", "--", sys.executable, os.path.abspath(sys.argv[0]), "--phase", phase,
                       "--shard", str(shard), "--shards", str(shards)] + sys.argv[1:]
            children.append(subprocess.Popen(command, env=env))
        status = 0
        for child in children:
            status |= child.wait()
        return 1 if stopping else status
    finally:
        for child in children:
            if child.poll() is None:
                child.terminate()
                child.wait(30)
        for server in displays:
            server.terminate()
            server.wait(10)


if __name__ == "__main__":
    sys.exit(main())
