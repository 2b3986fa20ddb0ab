// A page picture read as the conversion core's RGB page, for the tools of this
// folder that feed the conversion core (convert_pages, read_crops).
#pragma once

#include "doc-convert-core/core/page_image.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <string>

// An empty page (width 0) when the file cannot be read.
inline doc::convert::PageImage readPage(const std::string& path, double dpi)
{
    doc::convert::PageImage page;
    const cv::Mat bgr = cv::imread(path, cv::IMREAD_COLOR);
    if (bgr.empty()) {
        return page;
    }
    cv::Mat rgb;
    cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    page.width = rgb.cols;
    page.height = rgb.rows;
    page.dpiX = page.dpiY = dpi;
    page.widthPt = rgb.cols * 72.0 / dpi;
    page.heightPt = rgb.rows * 72.0 / dpi;
    page.pixelFormat = doc::convert::Rgb24;
    page.stride = static_cast<int>(rgb.step[0]);
    page.ownedPixels.assign(rgb.data, rgb.data + rgb.step[0] * rgb.rows);
    page.sourceId = path;
    return page;
}
