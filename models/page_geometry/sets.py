"""The page geometry evaluation sets (models/SETS.md): each scene of kind k
and index i drawn from its own stream [seed, k, i] with a fresh page pool,
pages of the set's manual split and the pinned held-out text."""
SETS = {
    "val": dict(seed=9595, split="heldout", per_kind=60, long_side=320),
    "test": dict(seed=9695, split="test", per_kind=60, long_side=320),
    # Scenes the size of a camera's shot, whose cut at the second look holds
    # the detail a larger photo has.
    "val1280": dict(seed=9597, split="heldout", per_kind=60, long_side=1280),
    "test1280": dict(seed=9697, split="test", per_kind=60, long_side=1280),
}
