#pragma once
// Shows one cover picture out of a set: a copy of the chosen template under this object, replacing the
// one shown before. Scene events choose the cover; the menu logic never does.

#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Template.h"

class GalleryCover : public engine::Component {
public:
    std::vector<engine::Template<>> CoverTemplates;
    engine::Handle<engine::GameObject> ActiveCover;

    // An index outside CoverTemplates removes the cover on show and shows none.
    void SetCover(int id);
};
