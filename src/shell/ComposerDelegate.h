#pragma once

class ComposerController;

// How a composer ended: handed to the desktop's application (sent), refused by the system or
// with no application to take it (failed), or closed (cancelled).
enum class ComposeResult { Cancelled, Sent, Failed };

// Whoever presents a composer hears how it ended and decides whether it goes: a failed message
// is usually kept on screen with its text.
class ComposerDelegate
{
public:
    virtual ~ComposerDelegate() = default;
    virtual void composerDidFinish(ComposerController *composer, ComposeResult result) = 0;
};
