/*
 * Builds the template menu and runs its two actions: editing opens the entry's file as a
 * TRTFReplace destination, and resetting confirms, restores the resource copy, then re-exports
 * templates. BuildModeleMenu walks each entry's path, reuses submenus with the same title, and
 * connects each action to a lambda holding a pointer to the entry.
 */
#include "documents/gui/template_menu.h"

#include "core/ui_seam.h"
#include "documents/rtf_replace.h"

#include <QAction>
#include <QMenu>

namespace orvelin {

void EditModele(const TemplateMenuEntry& entry) {
    TRTFReplace rtf;
    rtf.RTFDest = TemplateMenuFile(entry);
    // ShowDocument opens nothing when the path has no '/' or the file does not exist.
    rtf.ShowDocument(false);
}

void RefaModele(const TemplateMenuEntry& entry) {
    if (Mesaj(QStringLiteral("Refacere original"), QStringLiteral("Doriti sa puneti la loc modelul original?"),
              mbDa | mbNu, mkConfirmation) != mrYes)
        return;
    try {
        // Only data-folder entries that name a resource have an initial version; any other entry
        // reaches the same error message as a failed reset.
        if (entry.place != TemplateMenuEntry::DataFolder || entry.resource.isEmpty())
            throw TemplateError("Acest model nu are o versiune initiala in program.");
        ResetTemplate(entry.resource, TemplateMenuFile(entry));
    } catch (const TemplateError& e) {
        Mesaj(QStringLiteral("Refacere original"),
              QStringLiteral("Modelul nu a fost resetat.\r") + QString::fromStdString(e.what()), mbOK, mkError);
        return;
    }
    ExportTemplates();  // as at start-up: any other missing template comes back too
    Mesaj(QStringLiteral("Reinitializare Model"), QStringLiteral("\rModelul a fost resetat."), mbOK, mkInformation);
}

namespace {

// A match needs both a submenu and the same text, so a plain action with that title is never
// reused.
QMenu* SubMenu(QMenu* parent, const QString& title) {
    for (QAction* action : parent->actions())
        if (action->menu() && action->text() == title) return action->menu();
    return parent->addMenu(title);
}

}  // namespace

void BuildModeleMenu(QMenu* menu) {
    for (const TemplateMenuEntry& entry : TemplateMenuEntries()) {
        QMenu* parent = menu;
        // Every path step but the last becomes a submenu: path {"A","B","C"} nests A, then B, and
        // "C" is the entry's title; path must be non-empty for last().
        for (qsizetype i = 0; i + 1 < entry.path.size(); ++i) parent = SubMenu(parent, entry.path[i]);
        const QString& title = entry.path.last();
        const TemplateMenuEntry* e = &entry;
        if (entry.reset) {
            QMenu* own = parent->addMenu(title);
            QObject::connect(own->addAction(QStringLiteral("Editeaza modelul")), &QAction::triggered, own,
                             [e] { EditModele(*e); });
            QObject::connect(own->addAction(QStringLiteral("Refa modelul initial")), &QAction::triggered, own,
                             [e] { RefaModele(*e); });
        } else {
            QAction* action = parent->addAction(title);
            QObject::connect(action, &QAction::triggered, parent, [e] { EditModele(*e); });
        }
    }
}

}  // namespace orvelin
