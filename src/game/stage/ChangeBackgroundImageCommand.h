#pragma once
// Changes the background picture from a script row, the same way whether played or fast-forwarded, so
// that a resumed chapter shows the last background of the rows it passed.

#include <string>
#include <string_view>

#include "game/story/Command.h"

class ChangeBackgroundImageCommand : public DelayableCommand {
public:
    std::string_view image;  // a picture name; "" (or null in a script) for none

    void DelayableExecute(engine::Component& host) override;
    void Skip(engine::Component& host) override;
    const char* TypeName() const override { return "ChangeBackgroundImageCommand"; }
};
