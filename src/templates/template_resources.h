// The document templates carried inside the program, as Qt resources under
// ":/templates/<NAME>/MODEL" (NAME in capitals). Read them through
// orvelin::TemplateBytes (documents/template_store.h), which registers them.
#pragma once

namespace orvelin {

// Registers the templates' resources; harmless when called again. A static
// library's resources are registered only through this call.
void initTemplateResources();

}  // namespace orvelin
