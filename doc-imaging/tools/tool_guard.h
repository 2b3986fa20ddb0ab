#pragma once

#include "doc-imaging/geometry_mapping.h"

#include <QImage>

#include <exception>
#include <utility>

namespace doc::imaging::detail {

// Runs one tool call at the boundary of the tool layer: an exception from
// OpenCV (or a failed allocation) inside becomes the layer's one failure
// signal, a null image, and the caller's mapping is left at its reset
// default.
template <typename Call>
QImage guardedToolCall(GeometryMapping* mapping, Call&& call) noexcept
{
    try {
        return std::forward<Call>(call)();
    } catch (const std::exception&) {
        if (mapping) {
            *mapping = GeometryMapping();
        }
        return {};
    }
}

} // namespace doc::imaging::detail
