/*
 * Holds two alternative script elements that move image sources to the "nativeimage" scheme. The
 * first reacts to changes in the page through observers, the second intercepts the assignment
 * itself. Both replace only the leading "https", because a string pattern in JavaScript's replace
 * affects the first occurrence alone.
 */
#include "Corvessa/Bootstrappers/OfflineImageScripts.h"

namespace corvessa {

std::string_view domWatcherScript() {
    static constexpr std::string_view script = R"JS(
<script>
window.makeImgOfflineable = function (image) {
    if (image.src === undefined || image.src === null) { return; }
    let src = image.src;
    if (src.startsWith("https://")) {
        src = src.replace("https", "nativeimage");
        image.src = src;
    }
}
window.makeAllImagesOfflineable = function() {
    const length = document.images.length;
    for (let i = 0; i < length; i++) {
        window.makeImgOfflineable(document.images[i]);
    }
}
window.setupObserver = function() {
    var attachShadow = HTMLElement.prototype.attachShadow;
    HTMLElement.prototype.attachShadow = function (options) {
        const config = { attributes: true, childList: true, subtree: true };
        var shadow = attachShadow.call(this, options);
        const observer = new MutationObserver(entries => {
            window.makeAllImagesOfflineable();
        });
        observer.observe(shadow, config);
        return shadow;
    }
    const targetNode = document.body;
    const config = { attributes: true, childList: true, subtree: true };
    const observer = new MutationObserver(entries => {
        window.makeAllImagesOfflineable();
    });
    observer.observe(targetNode, config);
};
window.addEventListener('load', (event) => {
    setupObserver();
});
</script>)JS";
    // The view points to static storage, so it stays valid after the return.
    return script;
}

std::string_view imagePrototypeHookScript() {
    // The original descriptors are taken before the overrides are installed, so the overrides can
    // delegate to them without calling themselves. Spreading srcDesc keeps the original getter;
    // only the setter changes.
    static constexpr std::string_view script = R"JS(
<script>
    const offlineRewrittenSrc = function(source) {
        let src = source;
        if (src.startsWith("https://")) {
            src = src.replace("https", "nativeimage");
        }
        return src;
    }
    const setAttribute = Object.getOwnPropertyDescriptor(Element.prototype, 'setAttribute');
    HTMLImageElement.prototype.setAttribute = function(name, value) {
      if (name === 'src') {
        value = offlineRewrittenSrc(value);
      }
      return setAttribute.value.call(this, name, value);
    };
    const srcDesc = Object.getOwnPropertyDescriptor(HTMLImageElement.prototype, 'src');
    Object.defineProperty(HTMLImageElement.prototype, 'src', {
      ...srcDesc,
      set(value) {
        value = offlineRewrittenSrc(value);
        srcDesc.set.call(this, value)
      }
    });
</script>)JS";
    return script;
}

}  // namespace corvessa
