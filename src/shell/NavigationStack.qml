import QtQuick
import QtQuick.Controls.Basic
import Velari.Shell

// Follows one navigation stack of screens.
StackView {
    id: stack
    required property NavigationController navigation
    // The move of the change under way; the vertical ones run in the replace transitions, which
    // this stack has no other use for.
    property int transition: NavigationController.Immediate

    function operation(transition, standard) {
        stack.transition = transition
        switch (transition) {
        case NavigationController.Immediate: return StackView.Immediate
        case NavigationController.Standard: return standard
        default: return StackView.ReplaceTransition
        }
    }

    // The new screen comes down from the top over the old one, or fades in over it.
    replaceEnter: Transition {
        NumberAnimation {
            property: "y"
            from: stack.transition === NavigationController.MoveInFromTop ? -stack.height : 0
            to: 0
            duration: stack.navigation.transitionMilliseconds
            easing.type: Easing.InOutQuad
        }
        NumberAnimation {
            property: "opacity"
            from: stack.transition === NavigationController.Fade ? 0 : 1
            to: 1
            duration: stack.navigation.transitionMilliseconds
            easing.type: Easing.OutQuad
        }
    }
    // The old screen goes down and off, showing the one beneath; otherwise it stays until covered.
    replaceExit: Transition {
        NumberAnimation {
            property: "y"
            from: 0
            to: stack.transition === NavigationController.RevealFromBottom ? stack.height : 0
            duration: stack.navigation.transitionMilliseconds
            easing.type: Easing.InOutQuad
        }
    }

    Component {
        id: screen
        ScreenFrame {
            canGoBack: StackView.index > 0
            onBack: stack.navigation.pop(true)
            // A popped screen lives until its view has gone.
            Component.onDestruction: if (stack.navigation) stack.navigation.releaseScreen(controller)
        }
    }
    Component.onCompleted: push(screen, { controller: navigation.topController }, StackView.Immediate)
    Connections {
        target: stack.navigation
        function onPushed(controller, transition) {
            stack.push(screen, { controller: controller },
                       stack.operation(transition, StackView.PushTransition))
        }
        function onPoppedTo(depth, transition) {
            stack.pop(stack.get(depth - 1), stack.operation(transition, StackView.PopTransition))
        }
    }
}
