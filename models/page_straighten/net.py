"""The straightening network: strided convolutions down to 10 x 10 (with a
global mean, so the whole page's lines inform every place), back up to a
40 x 40 field of displacements. In the
graph the field is enlarged bilinearly to the 320 x 320 contract, corner
to corner (its points sit on the cell centres the contract's 0 and 1 name),
added to the identity and clamped to the frame."""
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


class Straighten(nn.Module):
    def __init__(self, width=16):
        super().__init__()
        c = [width, width * 3 // 2, width * 2, width * 3, width * 4]
        self.down = nn.ModuleList([block(3, c[0], 2), block(c[0], c[1], 2), block(c[1], c[2], 2),
                                   block(c[2], c[3], 2), block(c[3], c[4], 2)])
        self.glob = nn.Sequential(nn.Linear(2 * c[4], c[4]), nn.ReLU(inplace=True))
        self.up = nn.ModuleList([block(2 * c[4] + c[3], c[3], 1), block(c[3] + c[2], c[2], 1)])
        self.head = nn.Conv2d(c[2], 2, 3, 1, 1)
        self.register_buffer("base", identity(), persistent=False)

    def coarse(self, rgba):
        """The displacement at 40 x 40 (N x 2 x 40 x 40, x then y)."""
        h = rgba[..., :3].permute(0, 3, 1, 2) - 0.5
        feats = []
        for d in self.down:
            h = d(h)
            feats.append(h)
        g = self.glob(torch.cat([h.mean((2, 3)), h.amax((2, 3))], 1))
        h = torch.cat([h, g[:, :, None, None].expand(-1, -1, h.shape[2], h.shape[3])], 1)
        for u, skip in zip(self.up, (feats[3], feats[2])):
            h = F.interpolate(h, scale_factor=2.0, mode="bilinear", align_corners=False)
            h = u(torch.cat([h, skip], 1))
        return self.head(h) * 0.1

    def field(self, rgba):
        full = F.interpolate(self.coarse(rgba), size=(SIZE, SIZE), mode="bilinear", align_corners=True)
        return self.base + full.permute(0, 2, 3, 1)

    def forward(self, rgba):
        """The contract: N x 320 x 320 x 4 (NHWC, RGBA in 0..1) to the
        backward grid N x 320 x 320 x 2 (source x, y in 0..1)."""
        return torch.clamp(self.field(rgba), 0.0, 1.0)
