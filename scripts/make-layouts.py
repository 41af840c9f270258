#!/usr/bin/env python3
"""Writes the built-in designs as stored pages in the textual component form:
resources/layouts/<name>.txt (wallpaper layouts), resources/print/<name>.txt (print templates) and
resources/slide/SlideLayout.txt.

The files are what the program embeds; this script is how they are made and kept consistent. Change a
family here, run it, look at the contact sheets (vexa-tool render --sheet / --print-sheet) and commit both.

Wallpaper layouts are 1024 x 768 pixel pages. Every calendar item keeps its proportions when the page is
scaled to a monitor (ProportionalScale), so a grid stays a grid on portrait and very wide monitors; the
items sit in corners and along edges, anchored to the work area. Each calendar brings its own backing: a
translucent panel named "Backing..." that the program turns black behind light text and white behind dark
text.
"""
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")

MONTH = ["DefaultMonth", "DefaultCalendar"]
CAPTION = ["DefaultMonthText", "DefaultCalendar"]
SCHEDULE = ["DefaultMonth", "DefaultCalendar", "DefaultSchedule"]
PANEL = ["DefaultCalendar"]
NOTES_PANEL = ["DefaultCalendar", "DefaultSchedule"]

M = 20  # margin to the work area's edges (2.6 % of the page height)
PAD = 12  # room between a panel's edge and what it holds
GAP = 12  # the one gutter between neighbouring panels
PANEL_ALPHA = 158  # 62 % opaque: light text on it stays at least 4.5 : 1 over a white photo
CORNER = 16  # the corner ellipse of every panel (a radius of 8)


def value(v):
    if isinstance(v, bool):
        return "True" if v else "False"
    if isinstance(v, int):
        return str(v)
    if isinstance(v, list):  # default names: one per line
        return "".join("'%s'#13#10" % n for n in v)
    if isinstance(v, tuple):  # a set
        return "[" + ", ".join(v) + "]"
    return v  # identifiers and quoted strings are written as given


def q(text):
    return "'" + text.replace("'", "''") + "'"


class Page:
    def __init__(self, width=1024, height=768, units="muPixels", dpi=0, bg="clWhite"):
        self.head = [("Units", units)]
        if dpi:
            self.head.append(("DPI", dpi))
        self.head += [("Width", width), ("Height", height), ("BgColor", bg)]
        self.items = []  # (class, [(prop, value)])
        self.next_id = 1

    def add(self, cls, props):
        self.items.append((cls, props))
        return props

    def anchor_id(self):
        n = self.next_id
        self.next_id += 1
        return n

    def text(self):
        out = ["object TXStoredPage"]
        out += ["  Page.%s = %s" % (k, value(v)) for k, v in self.head]
        out.append("  Page.Items = <")
        for i, (cls, props) in enumerate(self.items):
            out.append("    item")
            out.append("      ObjClassName = %s" % q(cls))
            for k, v in props:
                out.append("      Obj.%s = %s" % (k, value(v)))
            out.append("    end" + (">" if i == len(self.items) - 1 else ""))
        out.append("end")
        return "\n".join(out) + "\n"


# ---- wallpaper building blocks ----

def background(page):
    page.add("TXDBgItem", [("Name", q("Background")), ("DefaultName", ["DefaultFoto"]), ("FullPage", True),
                           ("Width", 1024), ("Height", 768), ("ImagePosition", "ipStretch")])


class Item:
    """An anchored item: its anchor id and its stored properties."""

    def __init__(self, page, cls, name, defaults, w, h, extra=(), visible=True):
        self.id = page.anchor_id()
        self.props = [("Name", q(name))] + ([("DefaultName", defaults)] if defaults else [])
        if not visible:
            self.props.append(("Visible", False))
        self.props += [("ProportionalScale", True), ("Width", w), ("Height", h), ("AXIdx", self.id),
                       ("AYIdx", self.id)]
        self.extra = list(extra)
        self.cls = page.add(cls, self.props)

    def at(self, l=None, t=None, r=None, b=None):
        """Edges: (target, distance); target 0 is the work area, an Item is that item's facing edge."""
        for edge, spec in (("L", l), ("T", t), ("R", r), ("B", b)):
            if spec is None:
                continue
            target, dist = spec
            self.props += [("Al" + edge, dist), ("Al" + edge + "To", target if isinstance(target, int)
                                                  else target.id)]
        self.props += self.extra
        return self


def panel(page, name, w, h, alpha=PANEL_ALPHA, defaults=None, visible=True):
    """A backing: every panel of every layout has the same small, smoothed corners."""
    return Item(page, "TXDShapeItem", name, defaults or PANEL, w, h,
                [("ShapeType", "stRoundRect"), ("Corner", CORNER), ("BgColor", "clBlack"), ("Alpha", alpha)],
                visible)


def spacer(page, name, w, h):
    """An edge other items anchor to; visible (it paints nothing), as an invisible one passes its anchoring on."""
    it = Item(page, "TXDSpaceItem", name, [], w, h)
    it.props.insert(1, ("Visible", True))
    return it


def grid(page, w, h, kind="mtClearBox", month=0, bold=False, days="dtLetter", name="Month", six_weeks=False):
    """A month on its panel: the panel is the only fill (the clear shapes), in the airy look. A month ends
    after its last week unless it sits beside another (six_weeks keeps their rows level)."""
    extra = [("BgColor", "clBlack"), ("Font.Name", q("Tahoma")), ("Font.Size", 10)]
    if bold:
        extra.append(("Font.Style", ("fsBold",)))
    kind = {"mtBox": "mtClearBox", "mtHorzLine": "mtClearHorzLine", "mtVertLine": "mtClearVertLine"}.get(kind, kind)
    extra += [("DayLength", days), ("Look", "lkAiry"), ("MonthType", kind)]
    if six_weeks:
        extra.append(("SixWeeks", True))
    if month:
        extra.append(("Month", month))
    return Item(page, "TXDMonthItem", name, MONTH, w, h, extra)


def caption(page, w, h, align="taLeftJustify", month=0, bold=True, name="MonthText"):
    extra = [("Font.Name", q("Tahoma")), ("Font.Size", max(8, h * 3 // 4))]
    if bold:
        extra.append(("Font.Style", ("fsBold",)))
    extra += [("TextColor", "clWhite"), ("Alignment", align)]
    if month:
        extra.append(("Month", month))
    return Item(page, "TXDMonthTextItem", name, CAPTION, w, h, extra)


def schedule(page, w, h, notes):
    parts = ("vspQNote", "vspJournals") if notes else ("vspJournals",)
    return Item(page, "TXDVScheduleItem", "DefaultSchedule", SCHEDULE, w, h,
                [("BgColor", "clBlack"), ("Font.Name", q("Tahoma")), ("Font.Size", 10), ("Look", "lkAiry"),
                 ("VScheduleType", "vstClearBox"), ("VScheduleParts", parts), ("NotesAlpha", 160)],
                visible=False)


def notes_block(page, w, h, notes, l=None, t=None, r=None, b=None):
    """The schedule on a panel of its own; both hidden while the user hides notes."""
    back = panel(page, "BackingNotes", w, h, defaults=NOTES_PANEL, visible=False).at(l, t, r, b)
    inner = lambda spec, d=PAD: None if spec is None else (spec[0], spec[1] + d)
    schedule(page, w - 2 * PAD, h - 2 * PAD, notes).at(inner(l), inner(t), inner(r), inner(b))
    return back


def placeholders(page):
    """The places the program fills with network content and command icons, at the bottom-right corner."""
    def place(cls, name, default, w, h, r, b):
        it = Item(page, cls, name, [default], w, h, [("ImagePosition", "ipStretch"), ("BgColor", "clNone")],
                  visible=False)
        it.props.remove(("ProportionalScale", True))
        it.at(r=(0, r), b=(0, b))
    place("TXDLiveImageItem", "ControlSpacer", "ControlSpacer", 32, 32, M, M)
    place("TXDLiveImageItem", "VideoSpacer", "VideoSpacer", 32, 32, M + 40, M)
    for n in range(1, 5):
        place("TXDLiveImageItem", "Ad%d" % n, "DefaultAd%d" % n, 120, 60, M, M + 40 + (n - 1) * 68)


# ---- families ----

def corner_grid(page, corner, gw, gh, **style):
    """A month grid on a panel in a corner; returns the panel, whose far edge follows the grid's last week."""
    horizontal = "r" if corner[1] == "r" else "l"
    vertical = "b" if corner[0] == "b" else "t"
    p = panel(page, "Backing", gw + 2 * PAD, gh + 2 * PAD, style.pop("alpha", PANEL_ALPHA))
    p.at(**{horizontal: (0, M), vertical: (0, M)})
    g = grid(page, gw, gh, **style).at(**{horizontal: (0, M + PAD), vertical: (0, M + PAD)})
    follow(page, p, g, vertical, horizontal)
    return p


def follow(page, back, item, vertical, horizontal):
    """Holds a panel's far edge PAD beyond an item that sets its own height, through a spacer beside it."""
    edge = spacer(page, "PanelEdge", 10, PAD)
    edge.at(**{horizontal: (0, M), vertical: (item, PAD)})
    far = "T" if vertical == "b" else "B"
    back.props += [("Al" + far, 0), ("Al" + far + "To", edge.id)]


def single(name, variant, corner, gw, gh, **style):
    """Family 0-4: one month in a corner, in a style of its own; the notes next to it along the edge."""
    page = Page()
    background(page)
    horizontal = "r" if corner[1] == "r" else "l"
    p = corner_grid(page, corner, gw, gh, **style)
    if variant:
        edge = {horizontal: (0, M), ("b" if corner[0] == "b" else "t"): (p, GAP)}
        notes_block(page, gw + 2 * PAD, 220, variant == "q_j", **edge)
    placeholders(page)
    return page


def row(name, variant, top, kind, title, alpha=PANEL_ALPHA):
    """Family 18x: the month's days in a row along the top or bottom edge, on a band."""
    page = Page()
    background(page)
    # The row sets its own height from the text that fits a day's width; this height bounds the figures, so
    # that the two lines a portrait monitor wraps the row into are no smaller than one landscape line.
    rh = 48
    band = panel(page, "Backing", 984, rh + 2 * PAD, alpha=alpha)
    if top:
        band.at(l=(0, M), t=(0, M), r=(0, M))
    else:
        band.at(l=(0, M), b=(0, M), r=(0, M))
    left = (0, M + PAD)
    if title:
        cap = caption(page, 196, 28)  # as wide as "December 2026" at its height: the text keeps its shape
        cap.at(l=(0, M + PAD), **({"t": (0, M + PAD + 10)} if top else {"b": (0, M + PAD + 10)}))
        left = (cap, PAD)
    days = grid(page, 800, rh, kind, bold=kind == "mtHorzLine")
    days.at(l=left, r=(0, M + PAD), **({"t": (0, M + PAD)} if top else {"b": (0, M + PAD)}))
    # The band follows the row's height: its inner edge is held by a spacer beside the row.
    edge = spacer(page, "BandEdge", 10, PAD)
    if top:
        edge.at(l=(0, M), t=(days, PAD))
        band.props += [("AlB", 0), ("AlBTo", edge.id)]
    else:
        edge.at(l=(0, M), b=(days, PAD))
        band.props += [("AlT", 0), ("AlTTo", edge.id)]
    if variant:
        if top:
            notes_block(page, 300, 260, variant == "q_j", r=(0, M), t=(band, GAP))
        else:
            notes_block(page, 300, 260, variant == "q_j", r=(0, M), b=(band, GAP))
    placeholders(page)
    return page


def column(name, variant, right, kind, title=False, days="dtLetter"):
    """Family 33x: the month's days in a column along a side, on a panel as wide as the column; the month's
    name on a tab beside the column's top, where it has the room a narrow column lacks."""
    page = Page()
    background(page)
    ch = 660
    side = "r" if right else "l"
    other = "l" if right else "r"
    back = panel(page, "Backing", 200, ch + 2 * PAD)
    back.at(**{side: (0, M), "t": (0, M)})
    col = grid(page, 120, ch, kind, bold=kind == "mtVertLine", days=days)
    # The column runs from the top to the bottom of the work area, whatever its shape.
    col.at(**{side: (0, M + PAD), "t": (0, M + PAD), "b": (0, M + PAD)})
    back.props += [("AlB", M), ("AlBTo", 0)]
    # The panel's inner edge follows the column's width through a spacer beside it.
    edge = spacer(page, "PanelEdge", PAD, 10)
    edge.at(**{side: (col, PAD), "t": (0, M)})
    back.props += [("Al" + other.upper(), 0), ("Al" + other.upper() + "To", edge.id)]
    below = back
    if title:
        tw, th = 210, 44
        # The spacer is as wide as the panel's padding: -PAD puts the tab flush with the panel.
        tab = panel(page, "BackingTab", tw, th).at(**{side: (edge, -PAD), "t": (0, M)})
        caption(page, tw - 2 * PAD, th - 14, "taRightJustify" if right else "taLeftJustify").at(
            **{side: (edge, 0), "t": (0, M + 7)})
        below = tab
    if variant:
        edge_spec = {side: (edge, GAP - PAD)} if not title else {side: (edge, -PAD)}
        notes_block(page, 300, 300, variant == "q_j", t=(below, GAP) if title else (0, M), **edge_spec)
    placeholders(page)
    return page


def months(name, variant, count, arrangement):
    """Family 10x: several months on one panel at the right."""
    page = Page()
    background(page)
    cols, rows = {"row": (count, 1), "stack": (1, count), "square": (2, 2)}[arrangement]
    # Months side by side keep six weeks each, so that their rows stay level; stacked months end after
    # their last week and the next one follows.
    gw, gh = (226, 170) if arrangement == "row" else (260, 186)
    pw, ph = cols * gw + (cols + 1) * PAD, rows * gh + (rows + 1) * PAD
    vertical = "t" if arrangement == "stack" else "b"
    p = panel(page, "Backing", pw, ph).at(r=(0, M), **{vertical: (0, M)})
    first = -1 if (count == 3 and arrangement == "row") else 0
    for k in range(count):
        c, r = (k % cols, k // cols)
        rel = first + k
        month = 0 if rel == 0 else (100 + rel if rel > 0 else -(100 - rel))
        g = grid(page, gw, gh, "mtClearBox", month=month, name="Month" if rel == 0 else "Month%+d" % rel,
                 six_weeks=arrangement != "stack")
        right = M + PAD + (cols - 1 - c) * (gw + PAD)
        if arrangement == "stack":
            g.at(r=(0, right), t=(previous, PAD) if k else (0, M + PAD))
            previous = g
        else:
            off = M + PAD + ((rows - 1 - r) if vertical == "b" else r) * (gh + PAD)
            g.at(r=(0, right), **{vertical: (0, off)})
    if arrangement == "stack":
        follow(page, p, previous, "t", "r")
    if variant:
        if arrangement == "stack":
            notes_block(page, 300, 300, variant == "q_j", r=(p, GAP), t=(0, M))
        else:
            notes_block(page, 330, 230, variant == "q_j", r=(0, M), b=(p, GAP))
    placeholders(page)
    return page


def poster(name, variant):
    """Family 40x/50x: larger compositions."""
    page = Page()
    background(page)
    if name == "401":
        # One large month at the bottom right.
        corner_grid(page, "br", 470, 336, kind="mtClearBox")
    elif name == "403":
        # A large month with the next two under it, at the top right, on one panel.
        gw, gh, nw, nh = 430, 308, (430 - PAD) // 2, 152
        back = panel(page, "Backing", gw + 2 * PAD, gh + nh + 3 * PAD).at(r=(0, M), t=(0, M))
        main = grid(page, gw, gh, "mtBox", bold=True).at(r=(0, M + PAD), t=(0, M + PAD))
        for k in (1, 2):
            small = grid(page, nw, nh, "mtClearBox", month=100 + k, name="Month+%d" % k, six_weeks=True).at(
                r=(0, M + PAD + (2 - k) * (nw + PAD)), t=(main, PAD))
        follow(page, back, small, "t", "r")
    else:  # 501_q_j: a large month with the notes and journals beside it
        card = corner_grid(page, "br", 376, 270, kind="mtBox", days="dtShort")
        notes_block(page, 300, 270 + 2 * PAD, True, r=(card, GAP), b=(0, M))
    placeholders(page)
    return page


def wallpaper_layouts():
    out = []
    singles = {
        # name: (corner, grid width, grid height, style)
        # 0 small and quiet at the top right; 1 the default card at the bottom right; 2 bold figures at the
        # bottom left; 3 a large card with weekday abbreviations; 4 bold figures on a darker card.
        "0": ("tr", 250, 180, dict(kind="mtClearBox")),
        "1": ("br", 310, 222, dict(kind="mtBox")),
        "2": ("bl", 290, 208, dict(kind="mtClearBox", bold=True)),
        "3": ("br", 380, 272, dict(kind="mtBox", days="dtShort")),
        "4": ("tr", 300, 215, dict(kind="mtBox", bold=True, alpha=190)),
    }
    for base, (corner, gw, gh, style) in singles.items():
        for variant in ("", "s", "q_j"):
            name = base + ("_" + variant if variant else "")
            out.append((name, single(name, variant, corner, gw, gh, **dict(style))))
    # 181/182 a quiet row at the bottom/top; 183/184 the same with bold figures.
    rows = {"181": (False, "mtClearHorzLine", True), "182": (True, "mtClearHorzLine", True),
            "183": (False, "mtHorzLine", True), "184": (True, "mtHorzLine", True)}
    for base, (top, kind, title) in rows.items():
        for variant in ("", "s", "q_j"):
            name = base + ("_" + variant if variant else "")
            out.append((name, row(name, variant, top, kind, title)))
    # 331 a quiet column at the right; 332 boxed days with the month's name; 333 the same at the left;
    # 334 weekday abbreviations in bold.
    columns = {"331": (True, "mtClearVertLine", True, "dtLetter"), "332": (True, "mtVertLine", True, "dtLetter"),
               "333": (False, "mtClearVertLine", True, "dtLetter"), "334": (True, "mtVertLine", True, "dtShort")}
    for base, (right, kind, title, days) in columns.items():
        for variant in ("", "s", "q_j"):
            name = base + ("_" + variant if variant else "")
            out.append((name, column(name, variant, right, kind, title, days)))
    out += [("101", months("101", "", 3, "row")), ("101_s", months("101_s", "s", 3, "row")),
            ("102_s", months("102_s", "s", 2, "stack")), ("103", months("103", "", 3, "stack")),
            ("103_s", months("103_s", "s", 3, "stack")), ("104_s", months("104_s", "s", 4, "square"))]
    out += [("401", poster("401", "")), ("403", poster("403", "")), ("501_q_j", poster("501_q_j", "q_j"))]
    return out


# ---- the slide page ----

def slide_layout():
    page = Page()
    background(page)
    for name, default in (("VideoSpacer", "VideoSpacer"), ("Ad4", "DefaultAd4"), ("Ad3", "DefaultAd3"),
                          ("ControlSpacer", "ControlSpacer"), ("Ad2", "DefaultAd2"), ("Ad1", "DefaultAd1")):
        it = Item(page, "TXDLiveImageItem", name, [default], 120 if name.startswith("Ad") else 32,
                  60 if name.startswith("Ad") else 32, [("ImagePosition", "ipStretch"), ("BgColor", "clNone")],
                  visible=False)
        it.props.remove(("ProportionalScale", True))
    # The places stack up from the bottom-right corner.
    y = M
    for cls, props in page.items[1:]:
        name = dict(props)["Name"].strip("'")
        h = 60 if name.startswith("Ad") else 32
        props += [("AlR", M), ("AlB", y), ("AlRTo", 0), ("AlBTo", 0)]
        y += h + 8
    return page


# ---- print templates (A4 at 300 dpi; design units are 1/100 mm) ----

DPI = 300
A4 = (21000, 29700)
PM = 1200  # 12 mm page margin


class PItem:
    def __init__(self, page, cls, name, defaults, l, t, w, h, extra=()):
        page.add(cls, [("Name", q(name)), ("DefaultName", defaults), ("Width", w), ("Height", h), ("Left", l),
                       ("Top", t)] + list(extra))


def print_photo(page, l, t, w, h):
    PItem(page, "TXDImageItem", "Foto", ["DefaultFoto"], l, t, w, h, [("ImagePosition", "ipCustom")])


# A white calendar keeps colours of its own, dark on white, whatever the photo's colours: near-black figures,
# oxblood Sundays and holidays on the palest bands, dark enough that the quieter weekday names (drawn a third
# of the way to the paper) keep 4.5 : 1 over their column's band.
WHITE_COLORS = [("BgColor", "clWhite"), ("SaturdayBgColor", "$00F6F6F6"), ("SundayBgColor", "$00F3F3FC"),
                ("HolidayBgColor", "$00E4E4F9"), ("DayColor", "$00222222"), ("SaturdayColor", "$00222222"),
                ("SundayColor", "$000C0C58"), ("HolidayColor", "$0012126E"), ("TodayColor", "$00804010"),
                ("DayShadowColor", "$00FFFFFF"), ("GridColor", "$00CCCCCC")]


def print_grid(page, l, t, w, h, white, month=0, name="Month"):
    extra = [("BgColor", "clWhite" if white else "$00F2E6DC")]
    if white:
        extra += [("CalendarColors.%s" % k, v) for k, v in WHITE_COLORS]
    # A printed month has no today to mark: the page's date is the month's first day.
    extra += [("SkipToday", True), ("Font.Name", q("Tahoma")), ("Font.Size", 12), ("DayLength", "dtShort"),
              ("MonthType", "mtClearBox" if white else "mtBox")]
    if white:
        # The airy look: a caption about twice the figures over smaller weekday names, and a mark under every
        # day with an entry or a holiday in the day colours.
        extra.append(("Look", "lkAiry"))
    if month:
        extra.append(("Month", month))
    PItem(page, "TXDMonthItem", name, ["DefaultCalendar"] if white else MONTH, l, t, w, h, extra)


def print_page(landscape):
    w, h = (A4[1], A4[0]) if landscape else A4
    page = Page(w, h, "muMilimeters", DPI, "clWhite")
    page.add("TXDBgItem", [("Name", q("Background")), ("Width", w), ("Height", h), ("BgColor", "clWhite"),
                           ("ImagePosition", "ipColorOnly")])
    return page, w, h


def print_templates():
    out = []
    page, w, h = print_page(False)
    print_photo(page, PM, PM, w - 2 * PM, h - 2 * PM)
    out.append(("Image", page))

    # The wallpaper on paper: the photo inside the page margin (few printers print to the edge), the month in
    # its bottom-right corner at a size that reads at arm's length.
    page, w, h = print_page(True)
    print_photo(page, PM, PM, w - 2 * PM, h - 2 * PM)
    print_grid(page, w - 2 * PM - 11400, h - 2 * PM - 8100, 11400, 8100, False)
    out.append(("Desktop", page))

    for white, name in ((False, "Image top - 1 month - portrait"), (True, "Image top - 1 month portrait - white")):
        page, w, h = print_page(False)
        ph = 15500
        print_photo(page, PM, PM, w - 2 * PM, ph)
        print_grid(page, PM, PM + ph + 800, w - 2 * PM, h - 2 * PM - ph - 800, white)
        out.append((name, page))

    for white, name in ((False, "Image top - 12 months - portrait"),
                        (True, "Image top - 12 months - portrait - white")):
        page, w, h = print_page(False)
        ph = 11000
        print_photo(page, PM, PM, w - 2 * PM, ph)
        cw, chh, gap = (w - 2 * PM - 2 * 400) // 3, (h - 2 * PM - ph - 600 - 3 * 300) // 4, 400
        for k in range(12):
            c, r = k % 3, k // 3
            # January to December of the shown year.
            print_grid(page, PM + c * (cw + gap), PM + ph + 600 + r * (chh + 300), cw, chh, white, month=k + 1,
                       name="Month%d" % (k + 1))
        out.append((name, page))

    for white, name in ((False, "Image left - 3 months - landscape"),
                        (True, "Image left - 3 months - landscape - white")):
        page, w, h = print_page(True)
        pw = 17500
        print_photo(page, PM, PM, pw, h - 2 * PM)
        gh = (h - 2 * PM - 2 * 500) // 3
        for k, month in enumerate((0, 101, 102)):
            print_grid(page, PM + pw + 800, PM + k * (gh + 500), w - 2 * PM - pw - 800, gh, white, month=month,
                       name="Month" if k == 0 else "Month+%d" % k)
        out.append((name, page))

    for white, name in ((False, "1 month - landscape"), (True, "1 month - lanscape - white")):
        page, w, h = print_page(True)
        if not white:
            print_photo(page, PM, PM, w - 2 * PM, h - 2 * PM)
        print_grid(page, PM + 1500, PM + 800, w - 2 * PM - 3000, h - 2 * PM - 1600, white)
        out.append((name, page))
    return out


def main():
    targets = [("layouts", wallpaper_layouts()), ("print", print_templates()), ("slide", [("SlideLayout", slide_layout())])]
    for folder, pages in targets:
        path = os.path.join(ROOT, "resources", folder)
        os.makedirs(path, exist_ok=True)
        for name, page in pages:
            with open(os.path.join(path, name + ".txt"), "w", newline="\n") as f:
                f.write(page.text())
    # The order the program lists them in, for resources/CMakeLists.txt.
    with open(os.path.join(ROOT, "resources", "designs.cmake"), "w", newline="\n") as f:
        f.write("# Written by scripts/make-layouts.py: the built-in designs in the order the program lists them.\n")
        f.write("set(VEXA_LAYOUTS\n")
        for name, _ in targets[0][1]:
            f.write("    \"%s\"\n" % name)
        f.write(")\nset(VEXA_PRINT_TEMPLATES\n")
        for name, _ in targets[1][1]:
            f.write("    \"%s\"\n" % name)
        f.write(")\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
