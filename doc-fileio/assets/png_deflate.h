#pragma once

namespace doc::fileio {

// QImageWriter takes a PNG's compression on a 0..100 scale and hands zlib
// value * 9 / 91: 1 to 10 store the pixels uncompressed. 12 is zlib's
// level 1, the fastest deflate, which makes a 300-dpi text page about a
// tenth of its raw size in about the time of a stored write.
inline constexpr int kFastestPngDeflate = 12;

} // namespace doc::fileio
