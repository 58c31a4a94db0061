# SPDX-License-Identifier: MIT
"""The game's text catalogues (assets/text/<code>.json) as the painters see them.

Painters ask for their words with tr(key); the build paints a picture once per language, and
keeps a language's own copy only where one of the words it asked for differs from Japanese."""

import json
import os

DEFAULT = "ja"
_catalogues = {}
_current = DEFAULT
used = set()


def load(folder):
    _catalogues.clear()
    for name in sorted(os.listdir(folder)):
        if name.endswith(".json"):
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                _catalogues[name[:-5]] = json.load(f)
    if DEFAULT not in _catalogues:
        raise SystemExit("%s: no %s.json" % (folder, DEFAULT))


def languages():
    """The default first, then the others in name order."""
    return [DEFAULT] + sorted(c for c in _catalogues if c != DEFAULT)


def use(code):
    global _current
    _current = code
    used.clear()


def tr(key):
    used.add(key)
    default = _catalogues[DEFAULT]
    if key not in default:
        raise SystemExit("the %s catalogue has no %r" % (DEFAULT, key))
    return _catalogues[_current].get(key, default[key])


def differs(keys, code):
    """Whether any of `keys` reads differently in `code` than in the default language."""
    default = _catalogues[DEFAULT]
    return any(_catalogues[code].get(k, default[k]) != default[k] for k in keys)
