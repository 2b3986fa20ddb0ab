"""The straightening network: strided convolutions down to 10 x 10 (with a
global mean, so the whole page's lines inform every place), back up to a
40 x 40 field. In the graph the field is enlarged bilinearly to the
320 x 320 contract, corner to corner (its points sit on the cell centres
the contract's 0 and 1 name), added to the identity and clamped to the
frame.

Two heads ("target" in the checkpoint's config):
- "field": the displacement itself at the 40 x 40 points;
- "slope": what a text line shows where it is, the four slopes of the
  displacement (dx and dy along x and along y) at each point, summed along
  the rows and down the columns inside the graph into the displacement,
  plus the page's overall shift from the global features. The displacement
  at a point is the sum of the bends on the way to it, which no
  convolution sees locally; a line's slope is in plain view."""
import torch
import torch.nn as nn
import torch.nn.functional as F

SIZE = 320
COARSE = 40


def block(cin, cout, stride):
    return nn.Sequential(nn.Conv2d(cin, cout, 3, stride, 1, bias=False), nn.BatchNorm2d(cout), nn.ReLU(inplace=True),
                         nn.Conv2d(cout, cout, 3, 1, 1, bias=False), nn.BatchNorm2d(cout), nn.ReLU(inplace=True))


def identity(n=SIZE):
    t = torch.linspace(0, 1, n)
    y, x = torch.meshgrid(t, t, indexing="ij")
    return torch.stack([x, y], -1)[None]


def running_sum(n=COARSE):
    """A matrix that sums the steps before each point: v @ M for a row of n
    steps (step j from point j to j + 1, the last one unused) gives the
    displacement at every point relative to the first, in units of the
    point spacing 1 / (n - 1)."""
    m = torch.triu(torch.ones(n, n), diagonal=1)
    m[-1] = 0
    return m / (n - 1)


def centred(v, dim):
    return v - v.mean(dim, keepdim=True)


def integrate(slopes, shift):
    """slopes N x 4 x n x n (d dx / dx, d dx / dy, d dy / dx, d dy / dy in
    page units per page), shift N x 2: the displacement N x 2 x n x n.
    dy: the sum along each row of its slope, centred on the row, plus the
    rows' mean displacement, the sum down the page of the mean d dy / dy;
    dx the same with rows and columns swapped."""
    m = running_sum(slopes.shape[-1]).to(slopes)
    sxx, sxy, syx, syy = slopes.unbind(1)
    dy = centred(syx @ m, -1) + centred(syy.mean(-1, keepdim=True).transpose(-1, -2) @ m, -1).transpose(-1, -2)
    dx = centred((sxy.transpose(-1, -2) @ m).transpose(-1, -2), -2) + centred(sxx.mean(-2, keepdim=True) @ m, -1)
    return torch.stack([dx, dy], 1) + shift[:, :, None, None]


def _moments(rgb):
    """The grey picture's gradient moments gx^2, gy^2, gx gy (N x 1 x H x W
    each), averaged over a window as long as a few words."""
    grey = rgb.mean(1, keepdim=True)
    sobel = grey.new_tensor([[-1.0, 0.0, 1.0], [-2.0, 0.0, 2.0], [-1.0, 0.0, 1.0]]) / 8
    kernel = torch.stack([sobel, sobel.t()])[:, None]
    g = F.conv2d(F.pad(grey, (1, 1, 1, 1), mode="replicate"), kernel)
    gx, gy = g[:, :1], g[:, 1:]
    moments = F.avg_pool2d(torch.cat([gx * gx, gy * gy, gx * gy], 1), (7, 15), 1, (3, 7), count_include_pad=False)
    return moments[:, :1], moments[:, 1:2], moments[:, 2:]


def orientation(rgb):
    """Two channels of the local ink orientation (N x 2 x H x W):
    2 gx gy / (gx^2 + gy^2) and (gy^2 - gx^2) / (gx^2 + gy^2). A text line
    of slope s gives about -2 s in the first wherever it runs, so a line's
    slope is read off one place instead of learnt from many pages."""
    xx, yy, xy = _moments(rgb)
    energy = xx + yy + 1e-4
    return torch.cat([2 * xy / energy, (yy - xx) / energy], 1)


def line_evidence(rgb, n=COARSE):
    """How much of a text line each of the n x n points sees (N x n x n):
    the energy of mostly horizontal ink around it. Where there is none
    (margins, pictures, blank paper, desk) no picture tells the slope."""
    xx, yy, _ = _moments(rgb)
    return F.adaptive_avg_pool2d((yy - xx).clamp(min=0), n)[:, 0]


class Straighten(nn.Module):
    def __init__(self, width=16, target="field", orient=False):
        super().__init__()
        self.target = target
        self.orient = orient
        c = [width, width * 3 // 2, width * 2, width * 3, width * 4]
        self.down = nn.ModuleList([block(5 if orient else 3, c[0], 2), block(c[0], c[1], 2), block(c[1], c[2], 2),
                                   block(c[2], c[3], 2), block(c[3], c[4], 2)])
        self.glob = nn.Sequential(nn.Linear(2 * c[4], c[4]), nn.ReLU(inplace=True))
        self.up = nn.ModuleList([block(2 * c[4] + c[3], c[3], 1), block(c[3] + c[2], c[2], 1)])
        self.head = nn.Conv2d(c[2], 4 if target == "slope" else 2, 3, 1, 1)
        if target == "slope":
            self.shift = nn.Linear(c[4], 2)
        self.register_buffer("base", identity(), persistent=False)

    def features(self, rgba):
        rgb = rgba[..., :3].permute(0, 3, 1, 2)
        h = rgb - 0.5
        if self.orient:
            h = torch.cat([h, orientation(rgb)], 1)
        feats = []
        for d in self.down:
            h = d(h)
            feats.append(h)
        g = self.glob(torch.cat([h.mean((2, 3)), h.amax((2, 3))], 1))
        h = torch.cat([h, g[:, :, None, None].expand(-1, -1, h.shape[2], h.shape[3])], 1)
        for u, skip in zip(self.up, (feats[3], feats[2])):
            h = F.interpolate(h, scale_factor=2.0, mode="bilinear", align_corners=False)
            h = u(torch.cat([h, skip], 1))
        return h, g

    def coarse(self, rgba):
        """The displacement at 40 x 40 (N x 2 x 40 x 40, x then y), and for
        the slope head the slopes it was summed from (else None)."""
        h, g = self.features(rgba)
        if self.target != "slope":
            return self.head(h) * 0.1, None
        slopes = self.head(h) * 0.1
        return integrate(slopes, self.shift(g) * 0.01), slopes

    def field(self, rgba):
        full = F.interpolate(self.coarse(rgba)[0], size=(SIZE, SIZE), mode="bilinear", align_corners=True)
        return self.base + full.permute(0, 2, 3, 1)

    def forward(self, rgba):
        """The contract: N x 320 x 320 x 4 (NHWC, RGBA in 0..1) to the
        backward grid N x 320 x 320 x 2 (source x, y in 0..1)."""
        return torch.clamp(self.field(rgba), 0.0, 1.0)


def slopes_of(coarse):
    """The four slopes of a displacement N x 2 x n x n, as the slope head
    predicts them: the step to the next point times n - 1; the last
    column's (row's) step, which no sum uses, is 0."""
    n = coarse.shape[-1]
    along_x = F.pad((coarse[..., 1:] - coarse[..., :-1]) * (n - 1), (0, 1))
    along_y = F.pad((coarse[..., 1:, :] - coarse[..., :-1, :]) * (n - 1), (0, 0, 0, 1))
    return torch.stack([along_x[:, 0], along_y[:, 0], along_x[:, 1], along_y[:, 1]], 1)


def build(config):
    return Straighten(width=config.get("width", 16), target=config.get("target", "field"),
                      orient=config.get("orient", False))
