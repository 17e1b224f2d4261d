#ifndef STAND_INS_ZENTRA_RECORDEDEVENTS_H
#define STAND_INS_ZENTRA_RECORDEDEVENTS_H

namespace zentra_standin {

class ZentraModel;

/// The recorded events of ZENTRA_STANDIN_EVENTS, for the models of one
/// process. libZentra enables them; the test programs that link the models
/// directly do not. The file is read once all models exist, at the first
/// slice of any model; a file with a bad line is refused whole, with its
/// reason on standard error, and the run goes on without it. When a model
/// goes, the events of every model are dropped; the next platform built in
/// the process reads the file again. Elaborating and simulation thread.
class RecordedEvents
{
public:
    /// Lets the next platform read the file.
    static void enable();

    static void modelAdded(ZentraModel* model);
    static void modelRemoved(ZentraModel* model);
    /// Reads the file and hands each core its events, the first time only.
    static void loadOnce()
    {
        if (pending_)
            load();
    }

private:
    static void load();

    /// Set while a platform waits for its file to be read.
    static bool pending_;
};

}  // namespace zentra_standin

#endif
