"""The page geometry network: a small encoder-decoder that tells, for each
cell of a 48 x 36 map over the 3:4 canvas, which point of the flat page it
shows (page u, v; beyond 0..1 just outside the page) and whether it is on
or near the page; the control grid is read off that map.

Input "image_rgba" [B, 192, 144, 4] in 0..1 (channels last, as the program
feeds it); outputs "control_grid" [B, 25, 25, 2] in the canvas' normalised
frame (u across in canvas widths from the centre, v down in canvas widths)
and "page_aspect" [B] (page width / height as the grid measures it).

Each grid point is the mean position of the map cells whose page
coordinates lie near the point's own, weighted by a Gaussian in page
coordinates as wide as about one cell of the page: for a map that is
locally affine the mean lands on the point, and the cells just outside the
page (which the map continues past 0 and 1) balance those inside at its
edge. A dense map is far easier to learn than the grid's coordinates
straight from pooled features.
"""
import torch
import torch.nn as nn
import torch.nn.functional as F

GRID = 25
MAP_H, MAP_W = 48, 36
RIDGE = 0.01  # on the local fit's slopes, in units of the weights' own spread


def from_checkpoint(ck, weights="ema"):
    """The net a checkpoint describes (its read-off kept in its config),
    with its weight average or its last weights, in eval mode."""
    config = ck.get("config") or {}
    net = GeometryNet(config.get("width", 1.0), linear=config.get("linear", False))
    net.load_state_dict(ck["ema"] if weights == "ema" else ck["model"])
    return net.eval()


# The decoder's convolutions that take an upsampled map and a skip stacked:
# (the upsampled map's layer, the skip's layer), in the order they are stacked.
STACKED = {"u16.0.weight": ("s32.1.0.weight", "s16.1.0.weight"),
           "u8.0.weight": ("u16.0.weight", "s8.1.0.weight"),
           "u4.0.weight": ("u8.0.weight", "s4.1.0.weight")}


def widened(state, width, seed=96):
    """The weights of a GeometryNet `width` times as wide (encoder and
    decoder) that computes exactly what `state` computes
    (training.widened_weights; the three map outputs stay three; a decoder
    convolution reads two maps stacked)."""
    from training import widened_weights
    torch.manual_seed(seed)
    fresh = GeometryNet(width).state_dict()
    return widened_weights(state, fresh, ("out.",), [(name, *maps) for name, maps in STACKED.items()])


def block(cin, cout, stride):
    return nn.Sequential(nn.Conv2d(cin, cout, 3, stride, 1, bias=False), nn.BatchNorm2d(cout), nn.ReLU(inplace=True))


class GeometryNet(nn.Module):
    def __init__(self, width=1.0, linear=False):
        super().__init__()
        self.linear = linear
        self.width = width
        c = [int(round(v * width)) for v in (16, 32, 64, 128, 160)]
        u = [int(round(v * width)) for v in (96, 48, 32)]
        self.s2 = block(5, c[0], 2)                                   # 96 x 72
        self.s4 = nn.Sequential(block(c[0], c[1], 2), block(c[1], c[1], 1))   # 48 x 36
        self.s8 = nn.Sequential(block(c[1], c[2], 2), block(c[2], c[2], 1))   # 24 x 18
        self.s16 = nn.Sequential(block(c[2], c[3], 2), block(c[3], c[3], 1))  # 12 x 9
        self.s32 = nn.Sequential(block(c[3], c[4], 2), block(c[4], c[4], 1))  # 6 x 5
        self.u16 = block(c[4] + c[3], u[0], 1)
        self.u8 = block(u[0] + c[2], u[1], 1)
        self.u4 = block(u[1] + c[1], u[2], 1)
        self.out = nn.Conv2d(u[2], 3, 1)
        ys = torch.linspace(-1, 1, 192).view(1, 1, 192, 1).expand(1, 1, 192, 144)
        xs = torch.linspace(-1, 1, 144).view(1, 1, 1, 144).expand(1, 1, 192, 144)
        self.register_buffer("coords", torch.cat([xs, ys], 1).contiguous())
        # Map cell centres in the normalised frame, and the grid's page points.
        cu = (torch.arange(MAP_W) + 0.5) / MAP_W - 0.5
        cv = ((torch.arange(MAP_H) + 0.5) / MAP_H - 0.5) / 0.75
        gv, gu = torch.meshgrid(cv, cu, indexing="ij")
        self.register_buffer("cells", torch.stack([gu, gv], -1).reshape(-1, 2))
        t = torch.linspace(0, 1, GRID)
        pv, pu = torch.meshgrid(t, t, indexing="ij")
        self.register_buffer("points", torch.stack([pu, pv], -1).reshape(-1, 2))

    def dense(self, image_rgba):
        """[B, 3, 48, 36]: page u, page v and the near-page logit of each cell."""
        x = image_rgba.permute(0, 3, 1, 2)[:, :3]
        x = (x - 0.5) / 0.25
        x = torch.cat([x, self.coords.expand(x.shape[0], -1, -1, -1)], 1)
        a = self.s4(self.s2(x))
        b = self.s8(a)
        c = self.s16(b)
        d = self.s32(c)
        y = self.u16(torch.cat([F.interpolate(d, size=c.shape[-2:], mode="nearest"), c], 1))
        y = self.u8(torch.cat([F.interpolate(y, size=b.shape[-2:], mode="nearest"), b], 1))
        y = self.u4(torch.cat([F.interpolate(y, size=a.shape[-2:], mode="nearest"), a], 1))
        return self.out(y)

    def grid_from(self, dense, points=None):
        """Grid points ([B, P, 2] in the normalised frame) read off the map."""
        points = self.points if points is None else points
        uv = dense[:, :2].flatten(2).transpose(1, 2)            # [B, N, 2]
        near = torch.sigmoid(dense[:, 2].flatten(1))            # [B, N]
        inside = ((uv >= 0) & (uv <= 1)).all(-1).float() * near
        # One page cell across, in page units: 1 / sqrt(the page's cells).
        area = inside.sum(1, keepdim=True).detach().clamp(min=4.0)
        sigma = 1.0 / torch.sqrt(area)                           # [B, 1]
        d2 = (uv.unsqueeze(1) - points.view(1, -1, 1, 2)).pow(2).sum(-1)   # [B, P, N]
        w = near.unsqueeze(1) * torch.exp(-d2 / (2 * sigma.unsqueeze(-1) ** 2))
        w = w / (w.sum(-1, keepdim=True) + 1e-6)
        if not self.linear:
            return torch.matmul(w, self.cells)                   # [B, P, 2]
        return self._local_linear(w, uv, points, sigma)

    def _local_linear(self, w, uv, points, sigma):
        """The cell position as an affine function of page (u, v) fitted
        around each point by weighted least squares and read at the point:
        unlike the weighted mean it is not drawn inwards where the cells lie
        on one side only (the page's edge at the photo's border, a corner).
        A small ridge on the slopes keeps a fit over few cells near the mean."""
        b, p = w.shape[:2]
        pu, pv = points[:, 0].view(1, p, 1), points[:, 1].view(1, p, 1)
        du = uv[..., 0].unsqueeze(1) - pu                        # [B, P, N]
        dv = uv[..., 1].unsqueeze(1) - pv
        s0 = w.sum(-1) + 1e-6  # 1 where any cell counts (the weights are normalised)
        su, sv = (w * du).sum(-1), (w * dv).sum(-1)
        ridge = RIDGE * sigma ** 2
        suu, suv, svv = (w * du * du).sum(-1) + ridge, (w * du * dv).sum(-1), (w * dv * dv).sum(-1) + ridge
        x0 = torch.matmul(w, self.cells)                         # [B, P, 2]
        xu = torch.matmul(w * du, self.cells)
        xv = torch.matmul(w * dv, self.cells)
        # First row of the inverse of the symmetric 3 x 3 normal matrix.
        c0 = suu * svv - suv * suv
        c1 = suv * sv - su * svv
        c2 = su * suv - suu * sv
        det = s0 * c0 + su * c1 + sv * c2
        return (c0.unsqueeze(-1) * x0 + c1.unsqueeze(-1) * xu + c2.unsqueeze(-1) * xv) / det.unsqueeze(-1)

    def forward(self, image_rgba):
        grid = self.grid_from(self.dense(image_rgba)).reshape(-1, GRID, GRID, 2)
        return grid, aspect_of(grid)


def aspect_of(grid):
    """Width over height of [B, 25, 25, 2] grids as they measure it (both
    axes in canvas widths): [B]."""
    width = (grid[:, :, 1:] - grid[:, :, :-1]).norm(dim=-1).sum(2).mean(1)
    height = (grid[:, 1:] - grid[:, :-1]).norm(dim=-1).sum(1).mean(1)
    return width / (height + 1e-6)


# The mirrored inputs a look may average, in order: as it is, mirrored
# across, upside down, both; with the sign each flips of a grid point (u, v).
MIRRORS = (((), (1.0, 1.0)), ((2,), (-1.0, 1.0)), ((1,), (1.0, -1.0)), ((1, 2), (-1.0, -1.0)))


class Mirrored(nn.Module):
    """The net run on the first `count` mirrors of its input stacked as one
    batch, each grid mirrored back (rows and columns of the flat page
    swapped back, the flipped axis negated) and the grids averaged; the
    aspect is the averaged grid's. Each look's reads of one page scatter by
    a few input pixels, and the mean of its mirrors' reads scatters less."""

    def __init__(self, net, count):
        super().__init__()
        self.net, self.count = net, count
        self.register_buffer("signs", torch.tensor([s for _, s in MIRRORS[:count]]).view(count, 1, 1, 2))

    def forward(self, image_rgba):
        views = [image_rgba.flip(d) if d else image_rgba for d, _ in MIRRORS[:self.count]]
        grids, _ = self.net(torch.cat(views, 0))
        back = [g.flip([a - 1 for a in d]) if d else g for g, (d, _) in zip(grids, MIRRORS)]
        grid = (torch.stack(back) * self.signs).mean(0, keepdim=True)
        return grid, aspect_of(grid)
