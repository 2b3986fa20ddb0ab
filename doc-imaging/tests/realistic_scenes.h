#pragma once

// Generated photographs closer to what a document camera or a phone sees:
// textured and bright desks (wood grain, a white desk under an off-white
// page), uneven light, the page's own soft shadow, busy page content, slight
// blur, sensor noise and JPEG compression. Every scene knows where the sheet
// is.

#include "doc-imaging/tests/synthetic_scenes.h"

#include <QBuffer>
#include <QPolygonF>

namespace doc::imaging::testing {

enum class Backdrop {
    DarkWood,
    LightWood,
    WhiteDesk,
};

struct RealisticScene {
    QSize imageSize{1600, 1200};
    Backdrop backdrop = Backdrop::LightWood;
    cv::Scalar paper{236, 240, 242};  // BGR
    bool busyPage = true;
    double lightFalloff = 0.35;       // darkening towards the far corner
    bool dropShadow = true;           // the sheet's own shadow on the desk
    int thumbSide = -1;
    int handCorner = -1;              // fingers holding the sheet at this corner
    double blurSigma = 1.1;
    double noise = 3.5;
    int jpegQuality = 80;             // 0: no compression
    unsigned seed = 11;
};

// Smooth random field in [-1, 1] with features about `cell` pixels wide.
inline cv::Mat smoothField(cv::Size size, int cell, std::mt19937& random)
{
    cv::Mat coarse(std::max(2, size.height / cell + 2), std::max(2, size.width / cell + 2), CV_32F);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (int y = 0; y < coarse.rows; ++y) {
        for (int x = 0; x < coarse.cols; ++x) {
            coarse.at<float>(y, x) = value(random);
        }
    }
    cv::Mat field;
    cv::resize(coarse, field, size, 0.0, 0.0, cv::INTER_CUBIC);
    return field;
}

// Wood grain: growth rings bent by a slow field, plus fine streaks along the
// grain. `base` is the mean colour (BGR).
inline cv::Mat renderWood(cv::Size size, cv::Scalar base, std::mt19937& random)
{
    const cv::Mat bend = smoothField(size, 220, random);
    const cv::Mat rings = smoothField(size, 60, random);
    // Streaks: noise that is long along x and thin along y.
    cv::Mat streakSeed(size.height, std::max(2, size.width / 90), CV_32F);
    cv::randn(streakSeed, 0.0, 1.0);
    cv::Mat streaks;
    cv::resize(streakSeed, streaks, size, 0.0, 0.0, cv::INTER_LINEAR);
    cv::Mat wood(size, CV_32FC3);
    for (int y = 0; y < size.height; ++y) {
        auto* row = wood.ptr<cv::Vec3f>(y);
        const float* b = bend.ptr<float>(y);
        const float* r = rings.ptr<float>(y);
        const float* s = streaks.ptr<float>(y);
        for (int x = 0; x < size.width; ++x) {
            const float phase = (float(y) + 0.08f * float(x) + 45.0f * b[x] + 6.0f * r[x]) / 17.0f;
            const float wave = 0.5f + 0.5f * std::sin(phase);
            const float ring = wave * wave * wave;
            const float shade = 1.0f - 0.22f * ring + 0.05f * s[x];
            row[x] = cv::Vec3f(float(base[0]), float(base[1]), float(base[2])) * shade;
        }
    }
    return wood;
}

// A white laminate desk: nearly flat with a faint mottle.
inline cv::Mat renderWhiteDesk(cv::Size size, std::mt19937& random)
{
    const cv::Mat mottle = smoothField(size, 40, random);
    cv::Mat desk(size, CV_32FC3);
    for (int y = 0; y < size.height; ++y) {
        auto* row = desk.ptr<cv::Vec3f>(y);
        const float* m = mottle.ptr<float>(y);
        for (int x = 0; x < size.width; ++x) {
            row[x] = cv::Vec3f(246.0f, 247.0f, 247.0f) + cv::Vec3f::all(2.0f * m[x]);
        }
    }
    return desk;
}

// A printed page with a coloured heading band, body text, a ruled table, a
// photograph and text running close to the paper's edges.
inline cv::Mat renderBusyPage(cv::Size size, cv::Scalar paper, unsigned seed)
{
    cv::Mat page(size, CV_8UC3, paper);
    std::mt19937 random(seed);
    const int w = size.width;
    const int h = size.height;
    const int line = std::max(4, h / 75);
    const int margin = w / 16;
    // Heading band and title.
    cv::rectangle(page, cv::Rect(margin, h / 30, w - 2 * margin, line * 3), cv::Scalar(120, 60, 30), cv::FILLED);
    cv::rectangle(page, cv::Rect(margin + line, h / 30 + line, w / 3, line), cv::Scalar(245, 245, 245), cv::FILLED);
    std::uniform_int_distribution<int> word(line * 2, line * 6);
    const auto textBlock = [&](int x0, int x1, int y0, int y1) {
        for (int y = y0; y + line < y1; y += line * 2) {
            for (int x = x0;;) {
                const int ww = word(random);
                if (x + ww > x1) {
                    break;
                }
                cv::rectangle(page, cv::Rect(x, y, ww, line), cv::Scalar(40, 38, 36), cv::FILLED);
                x += ww + line;
            }
        }
    };
    int y = h / 30 + line * 6;
    textBlock(margin, w - margin, y, y + h / 5);
    y += h / 5 + line;
    // A photograph next to a column of text.
    const cv::Rect photo(margin, y, w * 2 / 5, h / 5);
    cv::Mat noise(photo.size(), CV_8UC3);
    cv::randu(noise, cv::Scalar::all(30), cv::Scalar::all(200));
    cv::GaussianBlur(noise, noise, cv::Size(0, 0), 3.0);
    noise.copyTo(page(photo));
    textBlock(photo.x + photo.width + line * 2, w - margin, y, y + photo.height);
    y += photo.height + line * 2;
    // A ruled table.
    const int rows = 6;
    const int columns = 4;
    const int rowHeight = line * 3;
    const cv::Rect table(margin, y, w - 2 * margin, rows * rowHeight);
    for (int r = 0; r <= rows; ++r) {
        cv::line(page, cv::Point(table.x, table.y + r * rowHeight), cv::Point(table.x + table.width, table.y + r * rowHeight),
                 cv::Scalar(60, 60, 60), 1);
    }
    for (int c = 0; c <= columns; ++c) {
        const int x = table.x + c * table.width / columns;
        cv::line(page, cv::Point(x, table.y), cv::Point(x, table.y + table.height), cv::Scalar(60, 60, 60), 1);
    }
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const int x = table.x + c * table.width / columns + line;
            cv::rectangle(page, cv::Rect(x, table.y + r * rowHeight + line, table.width / columns / 2, line),
                          cv::Scalar(50, 50, 50), cv::FILLED);
        }
    }
    y += table.height + line * 2;
    textBlock(margin, w - margin, y, h - h / 12);
    // Footer text close to the bottom edge and a margin note near the side.
    textBlock(w / 3, w * 2 / 3, h - line * 3, h - line);
    textBlock(line * 2, margin - line, h / 3, h / 2);
    return page;
}

// Fingers holding the sheet at one corner: a skin-coloured blob that hides
// the corner and reaches out over the desk.
inline void addHand(cv::Mat& canvas, const Corners& corners, int corner)
{
    const QPointF c = corners[size_t(corner)];
    const QPointF centre = (corners[0] + corners[1] + corners[2] + corners[3]) / 4.0;
    const QPointF outward = (c - centre) / QLineF(centre, c).length();
    const double size = 0.07 * QLineF(corners[0], corners[2]).length();
    const QPointF mid = c + outward * (0.35 * size);
    const double angle = std::atan2(outward.y(), outward.x()) * 180.0 / M_PI;
    cv::Mat hand(canvas.size(), CV_32F, cv::Scalar(0.0f));
    cv::ellipse(hand, cv::Point(int(std::lround(mid.x())), int(std::lround(mid.y()))),
                cv::Size(int(size * 1.6), int(size * 0.8)), angle, 0.0, 360.0, cv::Scalar(1.0f), cv::FILLED);
    cv::GaussianBlur(hand, hand, cv::Size(0, 0), 1.5);
    for (int y = 0; y < canvas.rows; ++y) {
        auto* row = canvas.ptr<cv::Vec3f>(y);
        const float* h = hand.ptr<float>(y);
        for (int x = 0; x < canvas.cols; ++x) {
            row[x] = cv::Vec3f(110.0f, 140.0f, 190.0f) * h[x] + row[x] * (1.0f - h[x]);
        }
    }
}

// The sheet's soft shadow, offset away from the light.
inline void addDropShadow(cv::Mat& canvas, const Corners& corners)
{
    cv::Mat mask(canvas.size(), CV_32F, cv::Scalar(0.0f));
    std::vector<cv::Point> polygon;
    for (const QPointF& c : corners) {
        polygon.emplace_back(int(std::lround(c.x() + 5.0)), int(std::lround(c.y() + 7.0)));
    }
    cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{polygon}, cv::Scalar(1.0f));
    cv::GaussianBlur(mask, mask, cv::Size(0, 0), 5.0);
    for (int y = 0; y < canvas.rows; ++y) {
        auto* row = canvas.ptr<cv::Vec3f>(y);
        const float* m = mask.ptr<float>(y);
        for (int x = 0; x < canvas.cols; ++x) {
            row[x] *= 1.0f - 0.22f * m[x];
        }
    }
}

inline QImage jpegRoundTrip(const QImage& image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", quality);
    QImage decoded;
    decoded.loadFromData(bytes, "JPG");
    return decoded;
}

// The desk, the sheet's shadow and the light are smooth, so the desk is
// rendered at no more than 1600 pixels across and scaled up, and only the
// area around the sheet is composited in floating point: a 12-megapixel
// photograph then costs little more to make than a small one.
inline QImage makeRealisticPhoto(const Corners& corners, const RealisticScene& scene)
{
    std::mt19937 random(scene.seed);
    const cv::Size size(scene.imageSize.width(), scene.imageSize.height());
    const double factor = std::min(1.0, 1600.0 / size.width);
    const cv::Size small(int(std::lround(size.width * factor)), int(std::lround(size.height * factor)));
    cv::Mat backdrop;
    switch (scene.backdrop) {
    case Backdrop::DarkWood:
        backdrop = renderWood(small, cv::Scalar(40, 62, 92), random);
        break;
    case Backdrop::LightWood:
        backdrop = renderWood(small, cv::Scalar(120, 168, 212), random);
        break;
    case Backdrop::WhiteDesk:
        backdrop = renderWhiteDesk(small, random);
        break;
    }
    if (scene.dropShadow) {
        Corners scaled = corners;
        for (QPointF& c : scaled) {
            c *= factor;
        }
        addDropShadow(backdrop, scaled);
    }
    cv::Mat canvas;
    backdrop.convertTo(canvas, CV_8UC3);
    if (small != size) {
        cv::resize(canvas, canvas, size, 0.0, 0.0, cv::INTER_CUBIC);
    }

    // The sheet, with the fingers that may lie on it, in floating point.
    const QRectF sheetBox = QPolygonF(QList<QPointF>(corners.begin(), corners.end())).boundingRect();
    const double reach = 0.2 * std::hypot(sheetBox.width(), sheetBox.height());
    const cv::Rect area = cv::Rect(cv::Point(int(sheetBox.left() - reach), int(sheetBox.top() - reach)),
                                   cv::Point(int(sheetBox.right() + reach), int(sheetBox.bottom() + reach)))
        & cv::Rect(0, 0, size.width, size.height);
    Corners local = corners;
    for (QPointF& c : local) {
        c -= QPointF(area.x, area.y);
    }
    cv::Mat composite;
    canvas(area).convertTo(composite, CV_32FC3);
    const double width = std::max(QLineF(corners[0], corners[1]).length(), QLineF(corners[3], corners[2]).length());
    const cv::Size pageSize(int(width), int(width * 297.0 / 210.0));
    const cv::Mat page = scene.busyPage ? renderBusyPage(pageSize, scene.paper, scene.seed)
                                        : renderTextPage(pageSize, scene.seed, true, 1.0, scene.paper);
    placeSheet(composite, page, local);
    if (scene.thumbSide >= 0) {
        addThumb(composite, local, scene.thumbSide);
    }
    if (scene.handCorner >= 0) {
        addHand(composite, local, scene.handCorner);
    }
    composite.convertTo(canvas(area), CV_8UC3);

    // Light falling off away from the lamp, over desk and sheet alike. The
    // smooth field is made small and stretched to three entries per pixel,
    // so one multiplication lights every channel.
    const double lx = small.width * (0.2 + 0.2 * double(random() % 100) / 100.0);
    const double ly = small.height * (0.15 + 0.2 * double(random() % 100) / 100.0);
    const double diagonal2 = double(small.width) * small.width + double(small.height) * small.height;
    cv::Mat light(small, CV_32F);
    for (int y = 0; y < small.height; ++y) {
        float* row = light.ptr<float>(y);
        for (int x = 0; x < small.width; ++x) {
            row[x] = float(1.0 - scene.lightFalloff * 1.6 * ((x - lx) * (x - lx) + (y - ly) * (y - ly)) / diagonal2);
        }
    }
    cv::resize(light, light, cv::Size(size.width * 3, size.height), 0.0, 0.0, cv::INTER_LINEAR);
    cv::Mat channels = canvas.reshape(1);
    cv::multiply(channels, light, channels, 1.0, CV_8U);
    if (scene.blurSigma > 0.0) {
        cv::GaussianBlur(canvas, canvas, cv::Size(0, 0), scene.blurSigma);
    }
    // Sensor noise from one tile, repeated.
    cv::Mat tile(256, 256, CV_16SC3);
    cv::theRNG().state = random();
    cv::randn(tile, cv::Scalar::all(0.0), cv::Scalar::all(scene.noise));
    for (int y = 0; y < size.height; y += tile.rows) {
        for (int x = 0; x < size.width; x += tile.cols) {
            const cv::Rect cell = cv::Rect(x, y, tile.cols, tile.rows) & cv::Rect(0, 0, size.width, size.height);
            cv::Mat target = canvas(cell);
            cv::add(target, tile(cv::Rect(0, 0, cell.width, cell.height)), target, cv::noArray(), CV_8U);
        }
    }
    const QImage photo = CvEngine::matToQImage(canvas);
    return scene.jpegQuality > 0 ? jpegRoundTrip(photo, scene.jpegQuality) : photo;
}

} // namespace doc::imaging::testing
