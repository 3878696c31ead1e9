/*
 * Passes the reply to the shared record reader, which fills this entry.
 */
#include "game/account/ActionData.h"

#include "game/account/RecordJson.h"

bool ActionData::ApplyJson(const nlohmann::json& reply) {
    return recordjson::ApplyRecordReply("ActionData", reply, *this);
}
