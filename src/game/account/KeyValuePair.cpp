/*
 * Lets the shared record reader fill the pair from JSON.
 */
#include "game/account/KeyValuePair.h"

#include "game/account/RecordJson.h"

bool KeyValuePair::ApplyJson(const nlohmann::json& reply) {
    return recordjson::ApplyRecordReply("KeyValuePair", reply, *this);
}
