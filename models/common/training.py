"""What the trainings share: a run that resumes from its checkpoint, keeps
the training time across runs, saves every few minutes and at the end (a
new file renamed over the old, so a stopped run never leaves a broken
checkpoint), the warm-up and cosine learning-rate schedule, and a stream of
batches fixed by their place in the run, so that a resumed run draws what an
unbroken one would."""
import json
import os
import platform
import time

import numpy as np
import torch

SAVE_SECONDS = 300


class Stream(torch.utils.data.IterableDataset):
    """Whole batches (load with batch_size=None), fixed by their index in the
    run: a run that resumes after `first` batches draws the batches an
    unbroken run would have drawn next.

    Batch g lies in lane g % workers. Each lane's batches come in chunks of
    `chunk`: chunk k of lane l is drawn from default_rng([seed, workers, l,
    k]) with a fresh `begin(rng)` (the state a drawing keeps between
    batches, such as a pool of reused pages), each batch by `draw(rng,
    state, g)`. The loader takes the workers in turn from worker 0, so
    worker w serves lane (first + w) % workers; a lane resumed inside a
    chunk draws the chunk's earlier batches again and drops them. The stream
    depends on the number of workers, so a run keeps the number it started
    with."""

    def __init__(self, seed, workers, first, draw, begin=lambda rng: None, chunk=100):
        super().__init__()
        self.seed, self.workers, self.first = seed, max(1, workers), first
        self.draw, self.begin, self.chunk = draw, begin, chunk

    def __iter__(self):
        info = torch.utils.data.get_worker_info()
        w = info.id if info else 0
        if (info.num_workers if info else 1) != self.workers:
            raise ValueError(f"stream built for {self.workers} workers, loaded by {info.num_workers if info else 1}")
        n = self.workers
        lane = (self.first + w) % n
        local = (self.first + w) // n  # the lane's first batch at or after `first`
        while True:
            k = local // self.chunk
            rng = np.random.default_rng([self.seed, n, lane, k])
            state = self.begin(rng)
            for j in range(self.chunk):
                index = k * self.chunk + j
                batch = self.draw(rng, state, index * n + lane)
                if index >= local:
                    yield batch
            local = (k + 1) * self.chunk


def stream_start(run, workers):
    """Batches the run has drawn so far, and the number of workers its
    stream was built for (kept in the checkpoint: a resumed run with another
    number would draw another stream)."""
    kept = run.state.setdefault("workers", workers)
    if kept != workers:
        raise SystemExit(f"this run's stream was drawn by {kept} workers; resume it with --workers {kept}")
    # A checkpoint from before batches were counted drew its stream up to
    # its step: the count goes on from there, or a resume would start over.
    return run.state.setdefault("batches", run.step)


def same_schedule(run, schedule):
    """The steps at which a run's data change (options of its training),
    kept in the checkpoint like the number of workers: a resume with other
    bounds would draw another stream."""
    kept = run.state.setdefault("schedule", schedule)
    if kept != schedule:
        raise SystemExit(f"this run's stream was drawn with the schedule {kept}; resume it with the same options")


def same_seed(run, seed):
    """The seed a run's stream and first weights were drawn from, kept in
    the checkpoint like its schedule. A checkpoint from before the seed was
    kept was drawn from the default seed, which is what its resume passes."""
    kept = run.state.setdefault("seed", seed)
    if kept != seed:
        raise SystemExit(f"this run was drawn from seed {kept}; resume it with --seed {kept}")


def same_lr_schedule(run, **schedule):
    """The learning-rate schedule a run is on (its peak, warm-up and the
    step its decay ends at), kept in the checkpoint: a resume with another
    end would jump to another point of another curve, and the phase would
    no longer end annealed. A new run started from another run's weights
    keeps its own."""
    kept = run.state.setdefault("lr_schedule", schedule)
    if kept != schedule:
        raise SystemExit(f"this run is on the learning-rate schedule {kept}; resume it with the same options")
    return kept


def same_options(run, **options):
    """Options that change what a run learns, kept in its checkpoint: a
    resume with others would not go on as the unbroken run. Runs from before
    an option existed ran with its default. A new run from another run's
    weights learns by its own (the state it carries is the other run's)."""
    for name, value in options.items():
        if run.initialised:
            run.state[name] = value
        kept = run.state.setdefault(name, value)
        if kept != value:
            raise SystemExit(f"this run was trained with --{name.replace('_', '-')} {kept}; resume it with that")


class Run:
    def __init__(self, folder, net, opt, machine, init="", config=None):
        """`config` (kept in the checkpoint) says how to build the net again.
        `init` starts a new run from another checkpoint's weights (its path,
        or (path, the checkpoint as loaded and mended)); layers it lacks keep
        their own start, and its step count and time carry on."""
        os.makedirs(folder, exist_ok=True)
        self.path = os.path.join(folder, "last.pt")
        self.net = net
        self.opt = opt
        self.config = config
        self.machine = dict(machine, cpu=platform.processor() or platform.machine(), torch=torch.__version__)
        self.state = {"step": 0, "run": 0, "seconds": 0.0, "log": []}
        # Further named tensors a training keeps with its checkpoint (an
        # average of the weights); read back on resume.
        self.extra = {}
        self.initialised = False  # started here from another run's weights
        if os.path.exists(self.path):
            ck = torch.load(self.path)
            net.load_state_dict(ck["model"])
            opt.load_state_dict(ck["opt"])
            self.state = ck["state"]
            self.extra = {k: ck[k] for k in ck if k not in ("model", "opt", "state", "machine", "config", "rng")}
            # Dropout draws from torch's generator: go on with its state, as
            # an unbroken run would.
            if "rng" in ck:
                torch.set_rng_state(ck["rng"])
            print(f"resumed at step {self.state['step']}", flush=True)
        elif init:
            init, ck = init if isinstance(init, tuple) else (init, torch.load(init))
            missing, unexpected = net.load_state_dict(ck["model"], strict=False)
            if unexpected:
                raise ValueError(f"{init} has layers this net lacks: {unexpected}")
            self.state = ck["state"]
            self.state.pop("workers", None)  # a new run draws with its own
            self.state.pop("schedule", None)
            self.state.pop("seed", None)
            self.state.pop("lr_schedule", None)
            self.state["init"] = {"from": os.path.basename(init), "step": self.step, "new_layers": len(missing)}
            self.initialised = True
            print(f"initialised from {init} at step {self.step}; {len(missing)} new tensors", flush=True)
        self.state["run"] += 1
        self.accounted = self.last_save = time.time()
        self.decay = 0.0

    def keep_average(self, decay):
        """Keeps an average of the weights in the checkpoint ("ema"), which
        evaluation and export then use: snapshots a few hundred steps apart
        swing, an average over the last few hundred steps chooses more
        steadily. It starts from the weights the run resumes with, or goes
        on with the one the checkpoint kept."""
        self.decay = decay
        if decay:
            self.extra["ema"] = self.extra.get("ema") or {k: v.detach().clone()
                                                          for k, v in self.net.state_dict().items()}

    @torch.no_grad()
    def average(self):
        """Moves the average towards the weights just stepped (after each
        optimiser step; nothing unless keep_average asked for one)."""
        if not self.decay:
            return
        ema = self.extra["ema"]
        for k, v in self.net.state_dict().items():
            if v.dtype.is_floating_point:
                ema[k].mul_(self.decay).add_(v, alpha=1 - self.decay)
            else:
                ema[k].copy_(v)

    @property
    def step(self):
        return self.state["step"]

    def set_lr(self, peak, steps, start=0, warmup=200):
        """Linear warm-up, then a cosine to zero at `steps`. A later phase
        passes the step it starts at, so it warms up again from a low rate
        instead of jumping to wherever a longer first cosine would be."""
        done = max(0, self.step - start)
        frac = done / max(1, steps - start)
        for g in self.opt.param_groups:
            # A group may run at a multiple of the rate (layers new to a run).
            g["lr"] = g.get("rate_scale", 1.0) * peak * min(1.0, (done + 1) / max(1, warmup)) * 0.5 * (1 + np.cos(np.pi * frac))

    def stepped(self, batches=1, **figures):
        """Counts a step of `batches` drawn batches; every 50 steps logs the
        figures given (means of the values collected since the last entry)."""
        self.state["step"] += 1
        self.state["batches"] = self.state.get("batches", 0) + batches
        if self.step % 50 == 0 and figures:
            entry = {"step": self.step, **{k: float(v) for k, v in figures.items()},
                     "minutes": (self.state["seconds"] + time.time() - self.accounted) / 60}
            self.state["log"].append(entry)
            print(json.dumps(entry), flush=True)
        if time.time() - self.last_save > SAVE_SECONDS:
            self.save()
        return self.step % 50 == 0

    def save(self):
        now = time.time()
        self.state["seconds"] += now - self.accounted
        self.accounted = self.last_save = now
        torch.save({"model": self.net.state_dict(), "opt": self.opt.state_dict(), "state": self.state,
                    "machine": self.machine, "config": self.config, "rng": torch.get_rng_state(), **self.extra},
                   self.path + ".part")
        os.replace(self.path + ".part", self.path)

    def finish(self):
        self.save()
        print(f"saved step {self.step} after {self.state['seconds'] / 60:.1f} min", flush=True)


def widened_weights(state, fresh, outputs=(), stacked=()):
    """`fresh`, the state of a net with more channels per layer (its new
    channels as a fresh net starts them, with neutral batch norm, so they
    still learn), carrying `state` in its first channels: every weight from
    a new channel into an old one is zero, so it computes exactly what
    `state` computes. Layers whose names start with one of `outputs` must
    keep their number of outputs. `stacked`: (layer, first, second) for a
    convolution that reads two maps stacked, the layers making them; each
    map's old channels are first moved to where the wider stack holds them."""
    state = dict(state)
    for name, first, second in stacked:
        old, a, b = state[name], state[first].shape[0], state[second].shape[0]
        wide_a = fresh[first].shape[0]
        laid = old.new_zeros((old.shape[0], fresh[name].shape[1]) + old.shape[2:])
        laid[:, :a] = old[:, :a]
        laid[:, wide_a:wide_a + b] = old[:, a:a + b]
        state[name] = laid
    for name, old in state.items():
        new = fresh[name]
        if old.dim() == 0:  # batch-norm step counters
            new.copy_(old)
            continue
        if old.dim() >= 2:
            new[:old.shape[0], old.shape[1]:] = 0  # from new channels into old ones
        if name.startswith(tuple(outputs)):
            assert old.shape[0] == new.shape[0], name
        new[tuple(slice(0, n) for n in old.shape)] = old
    return fresh


def worker_setup(_):
    """A data worker's draws run on one thread each: the workers already
    fill the cores the network leaves."""
    import cv2
    torch.set_num_threads(1)
    cv2.setNumThreads(1)
