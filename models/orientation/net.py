"""Document orientation classifier: four classes, page content turned 0, 90,
180 or 270 degrees clockwise. Input "x" [1, 3, 224, 224] planar RGB with the
ImageNet normalisation; output "scores" [1, 4], probabilities."""
import torch
import torch.nn as nn


def conv(cin, cout, stride=1):
    return nn.Sequential(nn.Conv2d(cin, cout, 3, stride, 1, bias=False), nn.BatchNorm2d(cout), nn.ReLU(inplace=True))


def quadrants(f):
    """Adaptive average pooling to 2 x 2 (bins of 4 overlapping at the middle
    row and column of a 7 x 7 map), written out so that it exports."""
    h, w = f.shape[-2:]
    top, bottom = slice(0, (h + 1) // 2), slice(h // 2, h)
    left, right = slice(0, (w + 1) // 2), slice(w // 2, w)
    cells = [f[..., r, c].mean((2, 3)) for r in (top, bottom) for c in (left, right)]
    return torch.stack(cells, -1).reshape(f.shape[0], f.shape[1], 2, 2)


class OrientNet(nn.Module):
    def __init__(self):
        super().__init__()
        self.features = nn.Sequential(
            conv(3, 16, 2),                 # 112
            conv(16, 32, 2), conv(32, 32),  # 56
            conv(32, 64, 2), conv(64, 64),  # 28
            conv(64, 96, 2), conv(96, 96),  # 14
            conv(96, 128, 2), conv(128, 128),  # 7
        )
        # Mean over the view plus a 2 x 2 layout: where headings, page
        # numbers and short last lines sit tells up from down.
        self.classify = nn.Sequential(nn.Dropout(0.2), nn.Linear(128 * 5, 128), nn.ReLU(inplace=True),
                                      nn.Linear(128, 4))

    def forward(self, x):
        f = self.features(x)
        pooled = torch.cat([f.mean((2, 3)), quadrants(f).flatten(1)], 1)
        return self.classify(pooled)


class Exported(nn.Module):
    def __init__(self, net):
        super().__init__()
        self.net = net

    def forward(self, x):
        return torch.softmax(self.net(x), dim=1)
