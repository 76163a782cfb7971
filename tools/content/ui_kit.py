"""The game's UI theme for scene generators: the 1280 x 720 reference canvas's
rects, the palette, and the panels, labels, buttons and pedals the HUDs and
dialogs are made of (docs/ui.md). Shared by proving_ground.py and the bus
levels' bus_levels_ui.py."""


def rect(ax, ay, x, y, w, h, stretch=False):
    if stretch:
        return {"type": "UiRect", "fields": {"anchorMin": [0,0], "anchorMax": [1,1], "pivot": [0.5,0.5], "anchoredPosition": [0,0], "sizeDelta": [0,0]}}
    return {"type": "UiRect", "fields": {"anchorMin": [ax,ay], "anchorMax": [ax,ay], "pivot": [0.5,0.5], "anchoredPosition": [x,y], "sizeDelta": [w,h]}}
# The UI theme: panels and buttons are the round sprite sliced into rounded
# rectangles (or drawn whole for round buttons), icons are flat white glyphs,
# text is white on the panel colour. Text is never under 20 reference pixels,
# so it keeps 12 pixels at the smallest window (800 x 450).
PANEL = [0.118, 0.165, 0.227, 0.85]   # #1E2A3A at 85 %
ACCENT = [0.949, 0.725, 0.118, 1]     # #F2B91E
WHITE = [1, 1, 1, 1]
DISABLED = [0.541, 0.58, 0.639, 1]    # #8A94A3
SHADE = [0, 0, 0, 0.45]               # behind a dialog
def base(color=PANEL, slice=24):
    f = {"sprite": "ui/round", "color": color}
    if slice: f["slice"] = slice
    return {"type": "Image", "fields": f}
def icon(name, w, h, x=0, y=0):
    return {"name": "Icon", "components": [rect(0.5,0.5,x,y,w,h), {"type": "Image", "fields": {"sprite": "ui/" + name, "raycastTarget": False}}]}
def label(name, text, ax, ay, x, y, w=300, h=60, size=24, enabled=True, active=True, align=4, color=WHITE, comps=None):
    o = {"name": name, "components": [rect(ax,ay,x,y,w,h)] + (comps or []) +
         [{"type": "TextLabel", "enabled": enabled, "fields": {"text": text, "fontSize": size, "alignment": align, "color": color}}]}
    if not active: o["active"] = False
    return o
def button(name, text, ax, ay, x, y, bindings, w=200, h=72, active=True, children=None, color=ACCENT, text_color=PANEL):
    """A dialog button: accent fill, the panel colour's text."""
    o = {"name": name, "components": [rect(ax,ay,x,y,w,h), base(color, 20), {"type": "Button", "fields": {"onClick": bindings}}],
         "children": [label("Label", text, 0.5, 0.5, 0, 0, w, h, 24, color=text_color)] + (children or [])}
    if not active: o["active"] = False
    return o
def icon_button(name, glyph, ax, ay, x, y, bindings, size=96, round_=True, children=None):
    """A HUD button: a panel-coloured disc (or rounded square) with a white glyph."""
    return {"name": name, "components": [rect(ax,ay,x,y,size,size), base(PANEL, 0 if round_ else 24),
            {"type": "Button", "fields": {"onClick": bindings}}],
            "children": [icon(glyph, size * 0.56, size * 0.56)] + (children or [])}
def pedal(name, glyph, ax, ay, x, y, w, h, down, up, text=None, round_=False):
    """A control held down: press and release bindings, as a finger on a pedal."""
    kids = [icon(glyph, min(w, h) * 0.6, min(w, h) * 0.6, 0, 10 if text else 0)]
    if text: kids.append(label("Label", text, 0.5, 0, 0, 22, w, 30, 20))
    return {"name": name, "components": [rect(ax,ay,x,y,w,h), base(PANEL, 0 if round_ else 24),
            {"type": "PointerTrigger", "fields": {"onPointerDown": down if isinstance(down, list) else [down],
                                                  "onPointerUp": up if isinstance(up, list) else [up]}}],
            "children": kids}
def bind(target, typ, op, arg=None):
    b = {"target": target, "type": typ, "op": op}
    if arg is not None: b["arg"] = arg
    return b
def panel(name, active, children, comps=None, color=SHADE, box=(760, 420)):
    """A screen-wide shade with a centred panel under its controls."""
    box_obj = {"name": "Box", "components": [rect(0.5,0.5,0,0,box[0],box[1]), base(PANEL, 28)]}
    return {"name": name, "active": active, "components": [rect(0,0,0,0,0,0,True), {"type": "Image", "fields": {"color": color}}] + (comps or []),
            "children": [box_obj] + children}
