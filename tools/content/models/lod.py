"""Far versions (levels of detail) of the models, in the engine's naming rule
(docs/assets.md): a node named "<name>@far<metres>" is drawn from that
camera distance on, in place of its sibling "<name>", which stops there.
Parts without a far sibling (roofs, signs) are drawn at every distance.

A far version is built as a model of its own and baked on its own, so its
occlusion neither darkens the near parts nor is darkened by them: the near
parts come out byte for byte as they were. Its nodes then join the near
model's root, each at the same place as its near sibling (the engine measures
both from the node's origin, so one starts exactly where the other stops);
a model that is one part at its root gets its far roots as children of it."""
import kit
from city_bake import Prebaked

FAR = "@far"


class Levels(Prebaked):
    """A baked model holding near and far parts; its triangle count (for the
    budget) is what is drawn at once close up: the near and shared parts."""

    def triangle_count(self):
        return sum(m.triangle_count() for n, _, _ in kit.Model.walk(self) for m in n.meshes if FAR not in n.name)


def _baked(model):
    if isinstance(model, Prebaked):
        if not model._baked:
            model.finish()
    else:
        kit.bake_ao(model)
    return model


def with_far(near, far, distance, shared=()):
    """`near` with the parts of `far` under its root as far versions switching
    at `distance` metres; the far root's children named in `shared` (the same
    in both) are left out. Either model may be a kit Model or a Prebaked one;
    both are baked here."""
    _baked(near)
    _baked(far)
    out = Levels.__new__(Levels)
    out.__dict__.update(near.__dict__)
    out._skip, out._baked = (), True
    root = near.roots[0]
    if far.roots[0].meshes:  # a model of one part: the far versions are the root's children
        f = far.roots[0]
        assert f.name == root.name and not f.children, f"{near.name}: the far root must match the near one"
        f.name = f"{f.name}{FAR}{distance:g}"
        root.children.append(f)
        return out
    names = {c.name for c in root.children}
    for c in far.roots[0].children:
        if c.name in shared:
            continue
        assert c.name in names, f"{near.name}: far part '{c.name}' has no near sibling"
        c.name = f"{c.name}{FAR}{distance:g}"
        root.children.append(c)
    return out
