#include "resources/resources.h"

#include <QtCore/QDir>

// Q_INIT_RESOURCE must be expanded outside any namespace.
static void initQuilloResources()
{
    Q_INIT_RESOURCE(quillo_resources);
    Q_INIT_RESOURCE(resources_translations);
}

namespace doc::resources {

void ensureResourcesLinked()
{
    initQuilloResources();
}

} // namespace doc::resources
