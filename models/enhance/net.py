"""The illumination network: strided convolutions down to 10 x 10 (the
light over the whole page, its overall level and colour from a global
mean), back up to a 40 x 40 grey field with the finer stages' features, and
in the graph a bilinear upsampling to the 320 x 320 contract field. It predicts the log of
the light, so the field is positive; the program clamps it to at most 1."""
import torch
import torch.nn as nn
import torch.nn.functional as F


def block(cin, cout, stride):
    return nn.Sequential(nn.Conv2d(cin, cout, 3, stride, 1, bias=False), nn.BatchNorm2d(cout), nn.ReLU(inplace=True),
                         nn.Conv2d(cout, cout, 3, 1, 1, bias=False), nn.BatchNorm2d(cout), nn.ReLU(inplace=True))


class Illumination(nn.Module):
    def __init__(self, width=16, cells=40):
        super().__init__()
        c = [width, width * 3 // 2, width * 2, width * 3, width * 4]
        self.down = nn.ModuleList([block(3, c[0], 2), block(c[0], c[1], 2), block(c[1], c[2], 2),
                                   block(c[2], c[3], 2), block(c[3], c[4], 2)])
        self.glob = nn.Sequential(nn.Linear(c[4], c[4]), nn.ReLU(inplace=True))
        # 40 x 40 or, with one more stage, 80 x 80 (sharper shadow edges).
        ups = [block(2 * c[4] + c[3], c[3], 1), block(c[3] + c[2], c[2], 1), block(c[2] + c[1], c[1], 1)]
        self.up = nn.ModuleList(ups[:{40: 2, 80: 3}[cells]])
        self.head = nn.Conv2d(c[4 - len(self.up)], 1, 1)
        self.colour = nn.Linear(c[4], 3)

    def log_field(self, x):
        """x: N x 3 x 320 x 320 in 0..1; the log light at 40 x 40 (or 80), one grey
        shape and one colour for the page. The network sees the log of the
        picture, where light and ink add. A coarse grey shape cannot follow
        a picture's or a stamp's outline and colour; the light's colour
        comes from the whole page."""
        feats = []
        h = torch.log(x.clamp(min=1 / 255)) / 2.0 + 1.0
        for d in self.down:
            h = d(h)
            feats.append(h)
        g = self.glob(h.mean((2, 3)))
        tint = self.colour(g)
        tint = tint - tint.mean(1, keepdim=True)
        h = torch.cat([h, g[:, :, None, None].expand_as(h)], 1)
        for u, skip in zip(self.up, (feats[3], feats[2], feats[1])):
            h = F.interpolate(h, scale_factor=2.0, mode="bilinear", align_corners=False)
            h = u(torch.cat([h, skip], 1))
        return self.head(h) + tint[:, :, None, None]

    def forward(self, rgba):
        """The contract: N x 320 x 320 x 4 (NHWC, RGBA) to the field, the same
        layout, channel 3 all ones."""
        x = rgba[..., :3].permute(0, 3, 1, 2)
        f = torch.exp(F.interpolate(self.log_field(x), size=(320, 320), mode="bilinear", align_corners=False))
        f = torch.cat([f, torch.ones_like(f[:, :1])], 1)
        return f.permute(0, 2, 3, 1)


def load(path):
    """A checkpoint, with the first illumination nets' colour field (three
    outputs at 80 x 80) made the grey field and colour per page of today's:
    the grey head starts from the outputs' mean and the colour from none, so
    the net computes what they did, made grey."""
    ck = torch.load(path)
    model = ck["model"]
    if "head.weight" in model and model["head.weight"].shape[0] == 3:
        model["head.weight"] = model["head.weight"].mean(0, keepdim=True)
        model["head.bias"] = model["head.bias"].mean(0, keepdim=True)
        model["colour.weight"] = torch.zeros(3, model["glob.0.weight"].shape[0])
        model["colour.bias"] = torch.zeros(3)
        ck["config"] = dict(ck.get("config") or {}, cells=80)
    return ck


def trained(path, raw=False):
    """The illumination net a checkpoint ships, ready to run: the running
    average of its weights when its run kept one ("ema"), else (or with
    raw) the weights as last stepped."""
    ck = load(path)
    net = Illumination(cells=(ck.get("config") or {}).get("cells", 40))
    net.load_state_dict(ck["model"] if raw else ck.get("ema") or ck["model"])
    return net.eval()


class BlackLevel(nn.Module):
    """The black-level pair on one trunk: strided convolutions down to the
    20 x 20 grid; the gate's score (below 0: lift the ink) from their global
    mean, the map (0..0.5 per cell) from the grid itself. Exported as two
    graphs, each with the trunk."""

    def __init__(self, width=16):
        super().__init__()
        c = [width, width * 3 // 2, width * 2, width * 3]
        self.down = nn.Sequential(block(3, c[0], 2), block(c[0], c[1], 2), block(c[1], c[2], 2),
                                  block(c[2], c[3], 2))
        self.gate = nn.Sequential(nn.Linear(2 * c[3], c[3]), nn.ReLU(inplace=True), nn.Linear(c[3], 1))
        self.map = nn.Sequential(nn.Conv2d(2 * c[3], c[3], 3, 1, 1), nn.ReLU(inplace=True), nn.Conv2d(c[3], 1, 1))

    def heads(self, rgba):
        """The score [N, 1] and the level [N, 20, 20]."""
        h = self.down(rgba[..., :3].permute(0, 3, 1, 2))
        pooled = torch.cat([h.mean((2, 3)), h.amax((2, 3))], 1)
        g = h.mean((2, 3), keepdim=True).expand_as(h)
        level = 0.5 * torch.sigmoid(self.map(torch.cat([h, g], 1)))[:, 0]
        return self.gate(pooled), level


class Gate(nn.Module):
    def __init__(self, net):
        super().__init__()
        self.net = net

    def forward(self, rgba):
        return self.net.heads(rgba)[0]


class Map(nn.Module):
    def __init__(self, net):
        super().__init__()
        self.net = net

    def forward(self, rgba):
        level = self.net.heads(rgba)[1][..., None]
        return torch.cat([level.expand(-1, -1, -1, 3), torch.zeros_like(level)], -1)
