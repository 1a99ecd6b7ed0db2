// Only there so the precompiled header has a target of its own.
