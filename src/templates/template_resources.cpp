#include "templates/template_resources.h"

#include <QResource>
#include <QtGlobal>

// Q_INIT_RESOURCE names a function of the global namespace, so it is called from here.
static void registerTemplates() { Q_INIT_RESOURCE(templates); }

namespace orvelin {

void initTemplateResources() {
    static const bool registered = (registerTemplates(), true);
    (void)registered;
}

}  // namespace orvelin
