"""A small U-Net for the finger mask: the 320 x 320 proxy (NHWC RGBA, the
program's layout) in, the chance each proxy pixel is a finger out
(NHWC, one channel). It works at half the proxy's size and below (the
smallest finger is about ten proxy pixels wide) and ends at half size too;
the answer is spread to 320 bilinearly. With `fine`, a stage at the proxy's
own size adds its correction to that answer: a finger ten pixels wide is
five at half size, where its tip and a second, narrow hand get lost.

`shift` moves the answer's logit so that the program's fixed threshold
(0.05, combineCleanupMasks) falls where validation put the best one
(a calibration kept in the graph, chosen on the validation set)."""
import math

import torch
import torch.nn as nn
import torch.nn.functional as F

# Channels of the stage at the proxy's own size (with `fine`).
FINE = 8


def block(cin, cout, stride=1):
    return nn.Sequential(nn.Conv2d(cin, cout, 3, stride, 1, bias=False), nn.BatchNorm2d(cout), nn.ReLU(inplace=True))


class Up(nn.Module):
    def __init__(self, cin, skip, cout):
        super().__init__()
        self.conv = nn.Sequential(block(cin + skip, cout), block(cout, cout))

    def forward(self, x, skip):
        x = F.interpolate(x, size=skip.shape[-2:], mode="bilinear", align_corners=False)
        return self.conv(torch.cat([x, skip], 1))


class FingerNet(nn.Module):
    def __init__(self, width=8, threshold=0.5, fine=False):
        super().__init__()
        c = [width, 2 * width, 4 * width, 6 * width]
        self.e0 = nn.Sequential(block(3, c[0], 2), block(c[0], c[0]))  # 160
        self.e1 = nn.Sequential(block(c[0], c[1], 2), block(c[1], c[1]))  # 80
        self.e2 = nn.Sequential(block(c[1], c[2], 2), block(c[2], c[2]))  # 40
        self.e3 = nn.Sequential(block(c[2], c[3], 2), block(c[3], c[3]), block(c[3], c[3]))  # 20
        self.u2 = Up(c[3], c[2], c[2])
        self.u1 = Up(c[2], c[1], c[1])
        self.u0 = Up(c[1], c[0], c[0])
        self.head = nn.Conv2d(c[0], 1, 1)
        # Registered after the half-size layers, so that their parameters
        # keep their order (and a narrower net's optimiser state its places).
        if fine:
            self.f0 = block(3, FINE)  # 320
            self.uf = block(c[0] + FINE, FINE)  # one convolution: at 320 x 320 each costs most
            self.fine_head = nn.Conv2d(FINE, 1, 1)
        self.fine = fine
        self.set_threshold(threshold)

    def set_threshold(self, threshold):
        """Maps the chance `threshold` to the program's 0.05."""
        self.shift = math.log(0.05 / 0.95) - math.log(threshold / (1 - threshold))

    def logits(self, x):
        """x: N x 320 x 320 x 4 (NHWC, 0..1); logits N x 1 x 320 x 320."""
        x = x[..., :3].permute(0, 3, 1, 2) * 2 - 1
        s0 = self.e0(x)
        s1 = self.e1(s0)
        s2 = self.e2(s1)
        y = self.e3(s2)
        y = self.u0(self.u1(self.u2(y, s2), s1), s0)
        out = F.interpolate(self.head(y), size=x.shape[-2:], mode="bilinear", align_corners=False)
        if self.fine:
            y = F.interpolate(y, size=x.shape[-2:], mode="bilinear", align_corners=False)
            out = out + self.fine_head(self.uf(torch.cat([y, self.f0(x)], 1)))
        return out

    def forward(self, x):
        return torch.sigmoid(self.logits(x) + self.shift).permute(0, 2, 3, 1)


def build(config):
    return FingerNet(config.get("width", 8), config.get("threshold", 0.5), config.get("fine", False))


# Each upsampling stage's first convolution reads the upsampled map and the
# skip stacked: (the layer, the layer making the upsampled map, the skip's).
STACKED = (("u2.conv.0.0.weight", "e3.2.0.weight", "e2.1.0.weight"),
           ("u1.conv.0.0.weight", "u2.conv.1.0.weight", "e1.1.0.weight"),
           ("u0.conv.0.0.weight", "u1.conv.1.0.weight", "e0.1.0.weight"))


def widened(state, width, fine, seed=97):
    """The weights of a FingerNet of `width` (and with `fine`) that computes
    exactly what `state` (a narrower one without it) computes
    (training.widened_weights), the fine stage's correction starting at
    zero (its own layers start as a fresh net's, so they learn from the
    first step)."""
    from training import widened_weights
    torch.manual_seed(seed)
    fresh = FingerNet(width, fine=fine).state_dict()
    wide = widened_weights(state, fresh, ("head.",), STACKED)
    if fine:
        wide["fine_head.weight"].zero_()
        wide["fine_head.bias"].zero_()
    return wide
