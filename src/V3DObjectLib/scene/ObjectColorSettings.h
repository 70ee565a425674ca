#pragma once

#include <QColor>

// What the user's settings say about the shade colour of a new object: random colours
// (the Booleans setting ObjectColorRandom) or one stored colour (the Colors setting
// ObjectColor). The settings store installs its query at start-up; until then, and after
// installing null, new objects take (175, 175, 175) and no random colour.
struct ObjectColorSetting
{
    bool random = false;
    QColor color{175, 175, 175};
};

using ObjectColorQuery = ObjectColorSetting (*)();

// Safe to call from any thread; the query itself must be too, as objects are made on the
// import and command workers.
void installObjectColorQuery(ObjectColorQuery query);
ObjectColorSetting objectColorSetting();
