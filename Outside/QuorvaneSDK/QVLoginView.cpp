/*
 * Builds the login form from the model's current values. Typed text goes straight into the model
 * through two-way bindings, and the button starts signIn(), whose progress and failure come back
 * through the model's signingIn and message. The view keeps no state of its own.
 */
#include "Outside/QuorvaneSDK/QVLoginView.h"

#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/TextField.h"

namespace outside::quorvanesdk {

namespace d = platform::declarative;

namespace {

// The member pointer lets one helper serve all three text fields. Both closures share ownership of
// the model, so it lives as long as the binding does.
d::Binding<std::string> binding(const std::shared_ptr<QVLoginModel>& model,
                                platform::reactive::Published<std::string> QVLoginModel::*field) {
    return d::Binding<std::string>([model, field] { return ((*model).*field).get(); },
                                   [model, field](std::string value) { (*model).*field = value; });
}

}  // namespace

d::Element QVLoginView::body(d::BuildContext& ctx) const {
    ctx.observe(model);
    // Copied so that the button's action owns the model and does not depend on this view still
    // existing.
    const auto signInModel = model;
    auto failure =
        model->message.get() ? d::text(*model->message.get()).accessibilityIdentifier("login.message") : d::Element();
    return d::vstack(d::StackSpec{d::Alignment::leading}, d::text("Log In").font(platform::ui::Font::boldSystem(22)),
                     d::textField("Server URL", binding(model, &QVLoginModel::serverURL))
                         .accessibilityIdentifier("login.server"),
                     d::textField("User name", binding(model, &QVLoginModel::userName))
                         .accessibilityIdentifier("login.username"),
                     d::secureField("Password", binding(model, &QVLoginModel::password))
                         .accessibilityIdentifier("login.password"),
                     std::move(failure),
                     d::button("Log In", [signInModel] { signInModel->signIn(); })
                         .disabled(model->signingIn.get())
                         .accessibilityIdentifier("login.submit"))
        .padding(24);
}

}  // namespace outside::quorvanesdk
