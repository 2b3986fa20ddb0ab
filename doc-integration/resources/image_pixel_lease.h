#pragma once

#include "doc-integration/resources/image_resource_governor.h"

#include <QImage>

#include <memory>

namespace doc::integration {

// Decoded pixels together with the lease that charges them; the bytes stay
// charged while any owner holds this.
struct ImagePixelLease {
    QImage image;
    std::shared_ptr<ImageResourceGovernor::Lease> lease;
};

} // namespace doc::integration
