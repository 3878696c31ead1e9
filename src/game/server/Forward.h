#pragma once
// Forward declarations of the server types, so headers that only pass them around include little.

struct APICall;
struct APIReply;
class APICaller;
class JsonHelper;
struct ResultResponse;
struct UserAction;
enum class UserActionType : int;
class ServerOperation;
class EndpointOperation;
class ResultOperation;
class Operation_CheckGameVersion;
class Operation_Login;
class Operation_GetGameConfigs;
class Operation_GetBookList;
class Operation_StartChapter;
class Operation_RestartChapter;
class Operation_CompleteChapter;
class Operation_SaveChapter;
class Operation_GetDailyReward;
