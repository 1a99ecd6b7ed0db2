import QtQuick
import QtQuick.Controls.Basic
import Velari.Shell
import Velari.Account

// The login form over the settings background, with the e-mail domain suggestions. While the
// suggestions show, the fields below them move down: nothing ever covers the password field.
Item {
    id: view
    required property LoginController controller
    readonly property real listHeight: controller.suggestionsVisible ? controller.suggestionRows * 30 : 0

    // The keyboard goes where the controller says (the account field at first).
    function applyFocus() {
        if (controller.focusedField === LoginController.Account)
            account.forceActiveFocus()
        else if (controller.focusedField === LoginController.Password)
            password.forceActiveFocus()
        else if (account.activeFocus || password.activeFocus)
            view.forceActiveFocus()
    }
    Component.onCompleted: applyFocus()
    Connections {
        target: view.controller
        function onFocusedFieldChanged() { view.applyFocus() }
    }

    Image {
        anchors.fill: parent
        source: "image://skin/ImageBGSettingsKey"
        MouseArea { anchors.fill: parent; onClicked: view.controller.backgroundTouched() }
    }
    BorderImage {
        x: 80; y: 20; width: 160; height: 44
        source: "image://skin/ImageBGLogoButtonKey"
        border.left: 4
        Image {
            anchors.centerIn: parent
            source: "qrc:/skin/logo.svg"
        }
        MouseArea {
            objectName: "logoButton"
            anchors.fill: parent
            onClicked: view.controller.touchLogo()
        }
    }
    Rectangle {
        x: 60; y: 70; width: 200; height: 30
        radius: 4
        border.color: "#cccccc"
        TextField {
            id: account
            objectName: "account"
            x: 5; y: 3; width: 195; height: 24
            background: null
            padding: 0
            placeholderText: "邮箱或手机号"
            text: view.controller.account
            font.pixelSize: 14
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            onTextEdited: view.controller.accountEdited(text)
            onAccepted: view.controller.accountReturned()
            onActiveFocusChanged: {
                if (activeFocus)
                    view.controller.fieldFocused(LoginController.Account)
                else
                    view.controller.hideSuggestions()
            }
            Keys.onEscapePressed: (event) => {
                event.accepted = view.controller.suggestionsVisible
                view.controller.hideSuggestions()
            }
        }
    }
    Rectangle {
        x: 60; y: 110 + view.listHeight; width: 200; height: 30
        radius: 4
        border.color: "#cccccc"
        TextField {
            id: password
            objectName: "password"
            x: 5; y: 3; width: 195; height: 24
            background: null
            padding: 0
            placeholderText: "密码"
            echoMode: TextInput.Password
            text: view.controller.password
            font.pixelSize: 14
            onTextEdited: view.controller.password = text
            onAccepted: view.controller.login()
            onActiveFocusChanged: if (activeFocus) view.controller.fieldFocused(LoginController.Password)
        }
    }
    Text {
        objectName: "registerButton"
        textFormat: Text.PlainText
        x: 60; y: 155 + view.listHeight; width: 200; height: 20
        horizontalAlignment: Text.AlignHCenter
        text: view.controller.registerTitle
        color: "#222222"
        font.pixelSize: 14
        font.bold: true
        MouseArea { anchors.fill: parent; onClicked: view.controller.userRegister() }
    }
    Button {
        objectName: "loginButton"
        x: 100; y: 190 + view.listHeight; width: 120
        text: "登录"
        // One password grant at a time.
        enabled: !view.controller.loggingIn
        onClicked: view.controller.login()
    }
    ListView {
        objectName: "suggestions"
        x: 60; y: 100; width: 200
        height: view.listHeight
        visible: view.controller.suggestionsVisible
        clip: true
        model: view.controller.suggestions
        // Opaque, so that nothing under the list shows through its rows.
        Rectangle {
            anchors.fill: parent
            z: -1
            radius: 4
            color: Theme.color("ColorWhiteKey")
            border.color: Theme.color("ColorGray_170_Key")
        }
        delegate: Text {
            textFormat: Text.PlainText
            required property string modelData
            required property int index
            width: 200; height: 30
            leftPadding: 6
            verticalAlignment: Text.AlignVCenter
            text: modelData
            font: Theme.font("FontNormalKey")
            MouseArea { anchors.fill: parent; onClicked: view.controller.chooseSuggestion(parent.index) }
        }
    }
}
