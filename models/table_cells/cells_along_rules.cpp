// Reads jobs from standard input, each a table raster's path, a count and as
// many cell boxes (x1 y1 x2 y2 in the raster's pixels), and writes the boxes
// the program's grid steps make of them on the raster's rules and ink: a count, then
// the boxes. rules_grid.py drives it.
#include "doc-convert-core/table/table_cell_detection.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

int main()
{
    using doc::convert::Box;
    std::string path;
    int count = 0;
    while (std::cin >> path >> count) {
        std::vector<Box> boxes;
        for (int i = 0; i < count; ++i) {
            double x1 = 0.0;
            double y1 = 0.0;
            double x2 = 0.0;
            double y2 = 0.0;
            std::cin >> x1 >> y1 >> x2 >> y2;
            boxes.push_back({x1, y1, x2 - x1, y2 - y1});
        }
        cv::Mat rgb = cv::imread(path, cv::IMREAD_COLOR);
        if (!rgb.empty()) {
            cv::cvtColor(rgb, rgb, cv::COLOR_BGR2RGB);
            const doc::convert::TableRuling ruling = doc::convert::tableRulingOf(rgb);
            Box region{0.0, 0.0, static_cast<double>(rgb.cols), static_cast<double>(rgb.rows)};
            boxes = doc::convert::withoutCaptionBoxes(ruling, 0.0, boxes, region);
            boxes = doc::convert::cellBoxesAlongRules(ruling, 0.0, 0.0, boxes, region);
            boxes = doc::convert::withoutBlankSlivers(ruling, 0.0, 0.0, boxes, region);
            boxes = doc::convert::withColumnLinesOffTheText(ruling, 0.0, 0.0, boxes, region);
            boxes = doc::convert::withInkedSlotsFilled(ruling, 0.0, 0.0, boxes, region);
        }
        std::printf("%zu\n", boxes.size());
        for (const Box& box : boxes) {
            std::printf("%.2f %.2f %.2f %.2f\n", box.x, box.y, box.x + box.width, box.y + box.height);
        }
        std::fflush(stdout);
    }
    return 0;
}
