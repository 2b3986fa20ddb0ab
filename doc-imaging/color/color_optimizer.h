#pragma once

#include <QObject>

// Colour renditions of a page image.
class ColorOptimizer : public QObject {
    Q_OBJECT

public:
    enum ColorMode {
        FullColor = 0,
        Grayscale = 1,
        BlackWhite = 2,
        SmartEnhance = 3,
        OfficialDoc = 4,
        SealOnWhite = 5,
        IdCardTexture = 6,
        ColorEnhance = 7,
        AncientBook = 8,
        NoOptimize = 9,
        AutoOptimize = 10,
    };
    Q_ENUM(ColorMode)

    explicit ColorOptimizer(QObject* parent = nullptr)
        : QObject(parent)
    {
    }
};
