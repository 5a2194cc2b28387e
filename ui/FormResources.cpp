#include "ui/FormResources.h"

#include <QtGlobal>

void LoadFormResources()
{
    static const bool Loaded = [] {
        Q_INIT_RESOURCE(kestrix);
        return true;
    }();
    Q_UNUSED(Loaded);
}
