#pragma once
// Forward declarations of the player-state types, so headers that only pass them around include little.

struct ActionData;
struct Banner;
class Book;
class BookList;
struct Category;
struct ChapterStatus;
class GameConfig;
class GameStatus;
struct KeyValuePair;
class PlayerAccount;
struct loginEventArgs;

namespace recordjson {
template <class R>
struct Fields;
}
