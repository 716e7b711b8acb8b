// Message dialogs, modal to the calling window; the call is answered when
// the user closes the dialog, without a nested main loop.

#include "host/gtk/plugins.h"

namespace host::gtk {

namespace {

// Holds the call's reply until the dialog ends; the `answered` flag lets only the first of the
// response and the destroy answer, so the reply is sent once.
struct PendingDialog {
    Reply reply;
    bool answered = false;
    void answer(bool ok) {
        if (answered) return;
        answered = true;
        reply(json_answer(ok));
    }
};

// OK and Yes count as true; Cancel, No, or closing the dialog any other way count as false.
// Destroying the dialog runs on_destroy, which frees `pending`, so it must not be touched after
// that call.
void on_response(GtkDialog* dialog, gint response, gpointer data) {
    auto* pending = static_cast<PendingDialog*>(data);
    pending->answer(response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES);
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

// Runs however the dialog ends: after on_response, its answer is ignored; when the parent goes
// first, the caller still gets false.
void on_destroy(GtkWidget*, gpointer data) {
    auto* pending = static_cast<PendingDialog*>(data);
    pending->answer(false);   // closed with its parent window
    delete pending;
}

}  // namespace

void dialog_plugin(PluginCall& call) {
    if (call.operation != "message") return call.reply(not_found("dialog", call.operation));
    const PluginArgs& args = call.args;
    auto message = args.string("message");
    if (!message) return call.reply(host::ipc_failure(400, message.error()));
    // Filled in the order of `keys`; the binding below takes the same order.
    std::optional<std::string> texts[5];
    const char* keys[5] = {"title", "kind", "buttons", "okLabel", "cancelLabel"};
    for (int i = 0; i < 5; ++i) {
        auto value = args.optional_string(keys[i]);
        if (!value) return call.reply(host::ipc_failure(400, value.error()));
        texts[i] = *value;
    }
    const auto& [title, kind, buttons, ok_label, cancel_label] = texts;

    GtkMessageType type = GTK_MESSAGE_INFO;
    // An absent kind leaves the info type.
    if (kind == "warning") type = GTK_MESSAGE_WARNING;
    else if (kind == "error") type = GTK_MESSAGE_ERROR;
    else if (kind && kind != "info") return call.reply(host::ipc_failure(400, "unknown dialog kind: " + *kind));
    // Without `buttons`, giving `cancelLabel` alone picks OkCancel; giving neither picks Ok.
    std::string layout = buttons.value_or(cancel_label ? "OkCancel" : "Ok");
    if (layout != "Ok" && layout != "OkCancel" && layout != "YesNo")
        return call.reply(host::ipc_failure(400, "unknown dialog buttons: " + layout));

    GtkWindow* parent = call.caller.gtk_window();
    GtkWidget* dialog = gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type,
                                               GTK_BUTTONS_NONE, "%s", message->c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), title.value_or(call.app.context().package.name).c_str());
    if (layout == "YesNo") {
        // The negative button is added first so that the affirmative one comes last and is the
        // default.
        gtk_dialog_add_button(GTK_DIALOG(dialog), cancel_label.value_or("_No").c_str(), GTK_RESPONSE_NO);
        gtk_dialog_add_button(GTK_DIALOG(dialog), ok_label.value_or("_Yes").c_str(), GTK_RESPONSE_YES);
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_YES);
    } else {
        if (layout == "OkCancel")
            gtk_dialog_add_button(GTK_DIALOG(dialog), cancel_label.value_or("_Cancel").c_str(), GTK_RESPONSE_CANCEL);
        gtk_dialog_add_button(GTK_DIALOG(dialog), ok_label.value_or("_OK").c_str(), GTK_RESPONSE_OK);
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    }
    // The reply moves into the pending record, which on_destroy deletes; the call's own reply is
    // left empty.
    auto* pending = new PendingDialog{std::move(call.reply)};
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending);
    g_signal_connect(dialog, "destroy", G_CALLBACK(on_destroy), pending);
    gtk_window_present(GTK_WINDOW(dialog));
}

}  // namespace host::gtk
