/*
 * Takes user and password from one pair of form fields, chosen by whether the target's own user
 * field is enabled.
 */
#include "copy/TargetLogin.h"

#include "copy/ImportForm.h"

namespace dbcopy {

Credentials targetCredentials(const ImportForm& form) {
    const bool own = form.isDestUserEnabled();
    return {form.text(own ? FormText::txtDestUser : FormText::txtUsername),
            form.text(own ? FormText::txtDestPassword : FormText::txtPassword)};
}

}  // namespace dbcopy
