/*
 * Listens to the events of a running story and writes each as a named line with its values to a
 * Transcript. The constructor subscribes to the affinity and sound managers, which are reached
 * through Instance() and not through a scene; Attach subscribes to the parts of one story scene
 * and is called for each new one. Things without an event of their own are polled in AfterFrame:
 * the camera coming to rest and, with the trace flags, label text and moving figures. AfterFrame
 * first checks that the attached scene is still loaded, because the pointers kept from it are not
 * valid after that.
 */
#include "app/StoryTranscript.h"

#include <algorithm>

#include "app/ServerSession.h"
#include "engine/Engine.h"
#include "engine/Tween.h"
#include "engine/stage/Camera.h"
#include "engine/ui/RichTextLabel.h"
#include "game/affinity/Affinity.h"
#include "game/stage/CameraEffectManager.h"
#include "game/stage/SoundManager.h"
#include "game/stage/VNBackgroundManager.h"
#include "game/stage/VNCharacter.h"
#include "game/stage/VNCharacterManager.h"
#include "game/story/DialogueSystem.h"
#include "game/story/Story.h"
#include "game/text/ChoiceDialogueBox.h"
#include "game/text/DialogueBox.h"
#include "game/text/DialogueBoxManager.h"
#include "game/text/DialogueContents.h"
#include "game/text/TextChoiceButton.h"

namespace {

const char* targetEvent(StageAction action) {
    switch (action) {
        case StageAction::Enter:
            return "CharacterEnter";
        case StageAction::Exit:
            return "CharacterExit";
        // Any action other than Enter and Exit that reports a target is written as a move.
        default:
            return "CharacterMove";
    }
}

Transcript::Line& addPosition(Transcript::Line& line, engine::Vec3 at) {
    return line.Add("x", at.x).Add("y", at.y).Add("z", at.z);
}

// The result goes to AddRaw, so the name is quoted here and a missing clip stays a bare null,
// distinct from a clip named "null".
std::string clipName(const engine::AudioClip* clip) {
    return clip ? Transcript::Quote(clip->name) : "null";
}

const char* ChapterTypeName(GameStatus::ChapterType type) {
    switch (type) {
        case GameStatus::ChapterType::Story:
            return "story";
        case GameStatus::ChapterType::CG:
            return "cg";
        case GameStatus::ChapterType::Prologue:
            return "prologue";
        case GameStatus::ChapterType::Not_Set:
            // Not_Set leaves the switch for the shared return, which also covers a value outside
            // the enum.
            break;
    }
    return "not set";
}

}  // namespace

StoryTranscript::StoryTranscript(Transcript& out, StoryScene& scene, bool traceText, bool traceStage)
    : StoryTranscript(out, traceText, traceStage) {
    Attach(scene);
}

// These subscriptions belong here and not in Attach, where a second story scene would add them
// again and double each line. The listeners capture this, so the transcript has to stay alive and
// in place while the events can fire.
StoryTranscript::StoryTranscript(Transcript& out, bool traceText, bool traceStage)
    : out(out), traceText(traceText), traceStage(traceStage), overlay(out) {
    if (Affinity* affinity = Affinity::Instance()) {
        // Scores 3 and 5 become "[3, 5]", and an empty list becomes "[]". The lambda writes
        // this->out because plain out would name the constructor's parameter, which is not
        // captured.
        affinity->Evaluated.Add([this](const std::vector<int>& scores) {
            std::string list = "[";
            for (std::size_t i = 0; i < scores.size(); ++i)
                list += (i ? ", " : "") + std::to_string(scores[i]);
            this->out.Event("Affinity").AddRaw("scores", list + "]");
        });
        affinity->Unlocked.Add([this](const std::string& key) { this->out.Event("Unlock").Add("key", key); });
    }
    if (SoundManager* sound = SoundManager::Instance()) {
        sound->MusicChanged.Add([this](const engine::AudioClip* clip, float fade) {
            this->out.Event("Music").AddRaw("clip", clipName(clip)).Add("fade", fade);
        });
        sound->SoundPlayed.Add([this](const engine::AudioClip* clip) {
            this->out.Event("Sound").AddRaw("clip", clipName(clip));
        });
    }
}

// Makes this scene the one that AfterFrame polls. Label history and a waiting camera report belong
// to the former scene and are dropped. The scene's parts may be null, and a missing one just
// contributes no lines. Attaching the same scene twice would subscribe twice and repeat its lines.
void StoryTranscript::Attach(StoryScene& attached) {
    scene = &attached;
    labels.clear();
    pendingCameraDuration.reset();
    if (DialogueSystem* system = attached.dialogueSystem) {
        system->RowPlaying.Add([this](int row) { this->out.Event("RowPlaying").Add("row", row); });
        system->RowDone.Add([this](int row) { this->out.Event("RowDone").Add("row", row); });
        system->ScriptLoaded.Add([this] { this->out.Event("ScriptLoaded"); });
        system->ScriptEnd.Add([this] { this->out.Event("ScriptEnd"); });
    }
    if (DialogueBoxManager* boxes = attached.boxes.manager) {
        boxes->BoxShown.Add([this](DialogueBox& box, const DialogueContents& contents) {
            this->out.Event("ShowText")
                .Add("box", DialogueBox::KindName(box.Kind()))
                .AddRaw("contents", ContentsToJson(contents));
        });
        boxes->BoxHidden.Add([this](DialogueBox& box) {
            this->out.Event("HideText").Add("box", DialogueBox::KindName(box.Kind()));
        });
    }
    if (ChoiceDialogueBox* choice = attached.boxes.choice) {
        // The key and row come from the picked button, while both labels are written so that the
        // line shows what was turned down. Missing buttons give empty texts and row -1.
        choice->Chosen.Add([this](ChoiceDialogueBox& box, ChoiceSide side) {
            auto label = [](const TextChoiceButton* button) {
                return button && button->contentText ? button->contentText->Text() : std::string();
            };
            const TextChoiceButton* picked = box.Button(side);
            this->out.Event("Choice")
                .Add("key", picked ? picked->DependentKey : std::string())
                .Add("left", label(box.LeftButton.Get()))
                .Add("right", label(box.RightButton.Get()))
                .Add("side", ChoiceSideName(side))
                .Add("row", picked ? picked->NextDesID : -1);
        });
    }
    if (VNCharacterManager* characters = attached.characters) {
        characters->TargetChanged.Add([this](const CharacterTransformInfo& info, StageAction action) {
            // The character may already be gone when the event arrives; the line is still written,
            // with an empty id.
            VNCharacter* character = info.character.Get();
            auto line = this->out.Event(targetEvent(action));
            line.Add("id", character ? character->id : std::string()).Add("slot", info.position);
            // The position and scale are the targets carried by the event, not where the figure
            // stands now. Of the scale, x alone is written.
            addPosition(line, info.actualPosition).Add("scale", info.actualScale.x);
        });
        // Emotion, skin and bounce are written here; other actions are passed over, as enters,
        // exits and moves are handled by TargetChanged above.
        characters->StageChanged.Add([this](const StageChange& change) {
            if (change.action == StageAction::Emotion)
                this->out.Event("Emotion").Add("id", change.charID).Add("emotion", change.value);
            else if (change.action == StageAction::Skin)
                this->out.Event("Skin").Add("id", change.charID).Add("skin", change.value);
            else if (change.action == StageAction::Bounce)
                this->out.Event("Bounce").Add("id", change.charID);
        });
    }
    if (VNBackgroundManager* backgrounds = attached.backgrounds) {
        backgrounds->BackgroundChanged.Add([this](const std::string& picture) {
            // An empty name means no picture and is written as a bare null, hence AddRaw with the
            // quoting done by hand.
            this->out.Event("Background")
                .AddRaw("picture", picture.empty() ? "null" : Transcript::Quote(picture));
        });
    }
    if (CameraEffectManager* effects = attached.effects) {
        // A camera command is reported where the camera actually is once it has come to rest, so that
        // anything else driving it (an animation, a newer command) shows in the numbers.
        effects->CameraMoved.Add(
            [this](const engine::Vec3&, float, float duration) { pendingCameraDuration = duration; });
        // A reset shares the pending slot with a move, so the later command wins: a move of 2
        // seconds followed by a reset of 0.5 before the camera rests gives one Camera line with
        // duration 0.5.
        effects->CameraReset.Add([this](float duration) { pendingCameraDuration = duration; });
        effects->CameraAnimationChanged.Add(
            [this](const std::string& clip) { this->out.Event("CameraAnimation").Add("clip", clip); });
        effects->DimChanged.Add([this](float amount, const engine::Color& color, float duration) {
            this->out.Event("Dim")
                .Add("amount", amount)
                .Add("color", ColorToHex(color))
                .Add("duration", duration);
        });
        effects->EffectStarted.Add([this](ParticleType type, bool enable) {
            this->out.Event("Effect").Add("type", ParticleTypeName(type)).Add("enable", enable);
        });
    }
    if (Story* driver = attached.story)
        attachStory(*driver);
    // Records where the camera starts, so that stage tracing writes no CameraAt line until it
    // differs from this.
    if (attached.camera) {
        lastCameraPosition = attached.camera->gameObject()->WorldPosition();
        lastCameraSize = attached.camera->orthographicSize;
    }
    // Despite its name, this member holds the engine scene, whose address storyLoaded looks for
    // and whose roots traceLabels walks. The Story component is attached.story, used just above.
    story = attached.scene;
}

// The parameter hides the member of the same name: here story is the component that raises the
// chapter events, not the scene.
void StoryTranscript::attachStory(Story& story) {
    story.ChapterBegan.Add(
        [this](const ChapterStatus& chapter, GameStatus::ChapterType type, int row, bool resumed) {
            out.Event("Chapter")
                .Add("book", chapter.book_id)
                .Add("chapter", chapter.chapter_id)
                .Add("type", ChapterTypeName(type))
                .Add("row", row)
                .Add("resumed", resumed);
        });
    story.ChapterCompleted.Add([this](const ChapterStatus& chapter) {
        out.Event("Completed")
            .Add("book", chapter.book_id)
            .Add("chapter", chapter.chapter_id)
            .Add("complete_count", chapter.complete_count);
    });
    story.ChapterSaved.Add([this](const ChapterStatus& chapter, StorySaveReason reason) {
        out.Event("Saved")
            .Add("reason", StorySaveReasonName(reason))
            .Add("book", chapter.book_id)
            .Add("chapter", chapter.chapter_id)
            .Add("chapter_index", chapter.chapter_index);
    });
    story.LeftForMenu.Add([this] { out.Event("GoMenu"); });
}

// AfterFrame asks this before it touches anything reached through `scene`. Without an attached
// scene or a current engine the answer is false, and polling is skipped.
bool StoryTranscript::storyLoaded() const {
    // The scene may have been switched away and freed; it is only compared, never read, until found.
    engine::Engine* engine = engine::Engine::Current();
    if (!story || !engine)
        return false;
    const auto& loaded = engine->LoadedScenes();
    return std::any_of(loaded.begin(), loaded.end(), [this](const auto& s) { return s.get() == story; });
}

// Call this before the session logs in, or the LoggedIn line is missed.
void StoryTranscript::TraceServer(ServerSession& session) {
    overlay.TraceServer();
    session.LoggedIn.Add([this](const std::string& userID) { out.Event("LoggedIn").Add("user_id", userID); });
}

// Camera reports are written whatever the trace flags say; the flags add the per-frame label and
// figure lines.
void StoryTranscript::AfterFrame() {
    if (!scene || !storyLoaded())
        return;
    reportCamera();
    if (traceText)
        traceLabels();
    if (traceStage)
        traceFigures();
}

void StoryTranscript::reportCamera() {
    engine::Camera* camera = scene->camera;
    // Nothing is pending until a camera command was heard, so a camera moved by other means writes
    // no Camera line here.
    if (!pendingCameraDuration || !camera)
        return;
    engine::TweenRunner& tweens = engine::Tweens();
    // Tweens can be registered on the camera itself or on its game object, so both have to be idle
    // before the camera counts as resting. Until then the duration stays pending and the next
    // frame checks again.
    if (tweens.IsTweening(camera) || tweens.IsTweening(camera->gameObject()))
        return;
    auto line = out.Event("Camera");
    addPosition(line, camera->gameObject()->WorldPosition())
        .Add("size", camera->orthographicSize)
        .Add("duration", *pendingCameraDuration);
    // Cleared so that one command, or several that ran together, gives a single line.
    pendingCameraDuration.reset();
}

void StoryTranscript::traceFigures() {
    if (VNCharacterManager* characters = scene->characters) {
        for (auto& [id, info] : characters->loadedCharacters) {
            VNCharacter* character = info.character.Get();
            // A figure gets a line in each frame in which its game object is being tweened; one
            // standing still writes nothing.
            if (!character || !engine::Tweens().IsTweening(character->gameObject()))
                continue;
            engine::GameObject* figure = character->gameObject();
            auto line = out.Event("Figure");
            line.Add("id", id);
            addPosition(line, figure->WorldPosition()).Add("scale", figure->transform.localScale.x);
        }
    }
    if (engine::Camera* camera = scene->camera) {
        engine::Vec3 at = camera->gameObject()->WorldPosition();
        // The comparison is exact, so the smallest change counts as movement. This return leaves
        // the whole function, so anything traced after the camera would be skipped while it rests.
        if (at == lastCameraPosition && camera->orthographicSize == lastCameraSize)
            return;
        lastCameraPosition = at;
        lastCameraSize = camera->orthographicSize;
        auto line = out.Event("CameraAt");
        addPosition(line, at).Add("size", camera->orthographicSize);
    }
}

void StoryTranscript::traceLabels() {
    // Labels come and go (message bubbles leave their pool), so the scene is walked every frame.
    found.clear();
    // The list is emptied once before the loop and gathers the labels of all roots, so it must not
    // be cleared between them.
    for (auto& root : story->Roots())
        root->GetComponentsInChildren<engine::RichTextLabel>(found);
    for (engine::RichTextLabel* label : found) {
        // Labels are matched by identity through a handle, not by name, so two objects with the
        // same name keep separate histories.
        auto it =
            std::find_if(labels.begin(), labels.end(), [label](auto& t) { return t.label.Get() == label; });
        // A new entry starts with empty text, so a label that shows nothing yet writes no line.
        // The object's name is taken now and kept, even if the object is renamed later.
        if (it == labels.end())
            it = labels.insert(labels.end(), {label, label->gameObject()->Name(), ""});
        std::string visible = label->VisibleText();
        // Text revealed bit by bit gives a line per change: "H", then "He", then nothing while it
        // stays "He". Clearing a label counts as a change and writes an empty text.
        if (visible == it->lastVisible)
            continue;
        it->lastVisible = std::move(visible);
        out.Event("Label").Add("object", it->name).Add("visible", it->lastVisible);
    }
    // Entries whose label was destroyed are dropped so that the list does not grow as labels come
    // and go. This waits until the loop is over, since the loop holds iterators into the list.
    std::erase_if(labels, [](auto& t) { return !t.label; });
}
