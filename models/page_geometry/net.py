"""The page geometry network: a small CNN over the 3:4 canvas and a
regression head for the control grid.

Input "image_rgba" [B, 192, 144, 4] in 0..1 (channels last, as the program
feeds it); outputs "control_grid" [B, 25, 25, 2] in the canvas' normalised
frame (u across in canvas widths from the centre, v down in canvas widths)
and "page_aspect" [B] (page width / height). The head predicts every other
grid point (13 x 13); the points between are the mean of their neighbours,
so a grid that is not folded at 13 x 13 cannot fold at 25 x 25.
"""
import torch
import torch.nn as nn

COARSE = 13
GRID = 25


def block(cin, cout, stride):
    return nn.Sequential(nn.Conv2d(cin, cout, 3, stride, 1, bias=False), nn.BatchNorm2d(cout), nn.ReLU(inplace=True))


def upsample_matrix():
    """[25 * 25, 13 * 13]: corner-aligned linear interpolation, exact at the coarse points."""
    m = torch.zeros(GRID, COARSE)
    for i in range(GRID):
        a, f = divmod(i, 2)
        if f == 0:
            m[i, a] = 1.0
        else:
            m[i, a] = m[i, a + 1] = 0.5
    return torch.kron(m, m)


class GeometryNet(nn.Module):
    def __init__(self, width=1.0):
        super().__init__()
        c = [int(round(v * width)) for v in (16, 32, 64, 128, 160)]
        self.features = nn.Sequential(
            block(5, c[0], 2),                          # 96 x 72
            block(c[0], c[1], 2), block(c[1], c[1], 1),  # 48 x 36
            block(c[1], c[2], 2), block(c[2], c[2], 1),  # 24 x 18
            block(c[2], c[3], 2), block(c[3], c[3], 1),  # 12 x 9
            block(c[3], c[4], 2),                        # 6 x 5
            nn.Conv2d(c[4], 32, 1), nn.ReLU(inplace=True))
        self.head = nn.Sequential(nn.Flatten(), nn.Linear(32 * 6 * 5, 384), nn.ReLU(inplace=True),
                                  nn.Linear(384, COARSE * COARSE * 2 + 1))
        # Start from a page filling most of the canvas: the head learns offsets.
        with torch.no_grad():
            self.head[-1].weight.mul_(0.1)
            t = torch.linspace(-0.4, 0.4, COARSE)
            v, u = torch.meshgrid(t * (4 / 3), t, indexing="ij")
            self.head[-1].bias[:-1] = torch.stack([u, v], -1).reshape(-1)
            self.head[-1].bias[-1] = 0.0
        self.register_buffer("up", upsample_matrix())
        ys = torch.linspace(-1, 1, 192).view(1, 1, 192, 1).expand(1, 1, 192, 144)
        xs = torch.linspace(-1, 1, 144).view(1, 1, 1, 144).expand(1, 1, 192, 144)
        self.register_buffer("coords", torch.cat([xs, ys], 1).contiguous())

    def forward(self, image_rgba):
        x = image_rgba.permute(0, 3, 1, 2)[:, :3]
        x = (x - 0.5) / 0.25
        x = torch.cat([x, self.coords.expand(x.shape[0], -1, -1, -1)], 1)
        out = self.head(self.features(x))
        coarse = out[:, :-1].reshape(-1, COARSE * COARSE, 2)
        grid = torch.matmul(self.up, coarse).reshape(-1, GRID, GRID, 2)
        aspect = torch.exp(out[:, -1])
        return grid, aspect
