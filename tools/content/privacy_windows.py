#!/usr/bin/env python3
"""Writes the account and privacy window (content/templates/windows/PrivacyWindow.json), the
menu's first-start notice of what the game sends (windows/PrivacyNotice.json), the words of what
is sent that both show (windows/WhatIsSent.json) and the row-wide button their rows use
(content/templates/menu/RowButton.json). Every label's words in
the game's 19 languages live in the table below, in one place.

    python3 tools/content/privacy_windows.py          rewrite the templates
    python3 tools/content/privacy_windows.py --check  exit 1 when a checked-in one differs

The window is a column of rows under its title (ROWS, top to bottom). A row is a function that
returns the row's objects for the y of the row's middle; add one to ROWS (and its words to
WORDS), run this, and the rows below it move down. The window's component is PrivacyWindow on
its root ("." in a button's onClick); a row of another feature puts its own component on its
row's object and its buttons call that.
"""
import argparse
import json
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools" / "content"))
import generated  # noqa: E402
TEMPLATES = generated.TEMPLATES
LANGS = ["UA", "RU", "ENG", "ESP", "POR", "ARA", "GER", "JPN", "CHN", "FR", "NOR", "TUR", "IND",
         "PL", "ITA", "CHE", "SLO", "SLK", "KOR"]

# Each label's words, in the order of LANGS.
WORDS = {
    "title": ["АКАУНТ І ПРИВАТНІСТЬ", "АККАУНТ И ПРИВАТНОСТЬ", "ACCOUNT & PRIVACY",
              "CUENTA Y PRIVACIDAD", "CONTA E PRIVACIDADE", "الحساب والخصوصية",
              "KONTO & DATENSCHUTZ", "アカウントとプライバシー", "账户与隐私",
              "COMPTE ET VIE PRIVÉE", "KONTO OG PERSONVERN", "HESAP VE GİZLİLİK",
              "AKUN & PRIVASI", "KONTO I PRYWATNOŚĆ", "ACCOUNT E PRIVACY", "ÚČET A SOUKROMÍ",
              "RAČUN IN ZASEBNOST", "ÚČET A SÚKROMIE", "계정 및 개인정보"],
    "statistics": ["НАДСИЛАТИ СТАТИСТИКУ", "ОТПРАВЛЯТЬ СТАТИСТИКУ", "SEND STATISTICS",
                   "ENVIAR ESTADÍSTICAS", "ENVIAR ESTATÍSTICAS", "إرسال الإحصاءات",
                   "STATISTIK SENDEN", "統計を送信", "发送统计数据", "ENVOYER LES STATISTIQUES",
                   "SEND STATISTIKK", "İSTATİSTİK GÖNDER", "KIRIM STATISTIK",
                   "WYSYŁAJ STATYSTYKI", "INVIA STATISTICHE", "ODESÍLAT STATISTIKY",
                   "POŠILJAJ STATISTIKO", "ODOSIELAŤ ŠTATISTIKY", "통계 보내기"],
    "sent": [
        "На сервер гри надсилаються: статистика гри з версією гри, ідентифікатор цього пристрою "
        "як вхід, твоє ім'я в таблиці рекордів, рекорди висоти з їхніми записами та досягнення.",
        "На сервер игры отправляются: статистика игры с версией игры, идентификатор этого "
        "устройства как вход, твоё имя в таблице рекордов, рекорды высоты с их записями и "
        "достижения.",
        "Sent to the game's server: statistics of play with the game version, this device's id "
        "as your login, your board name, height records with their recordings, and achievements.",
        "Se envía al servidor del juego: estadísticas de juego con la versión del juego, el "
        "identificador de este dispositivo para iniciar sesión, tu nombre en la clasificación, "
        "récords de altura con sus grabaciones y logros.",
        "Enviado ao servidor do jogo: estatísticas de jogo com a versão do jogo, o identificador "
        "deste dispositivo como login, seu nome no placar, recordes de altura com suas gravações "
        "e conquistas.",
        "يُرسَل إلى خادم اللعبة: إحصاءات اللعب مع إصدار اللعبة، ومعرّف هذا الجهاز لتسجيل الدخول، "
        "واسمك في لوحة الصدارة، وأرقام الارتفاع القياسية مع تسجيلاتها، والإنجازات.",
        "An den Server des Spiels gehen: Spielstatistiken mit der Spielversion, die Kennung "
        "dieses Geräts als Anmeldung, dein Ranglistenname, Höhenrekorde mit ihren Aufzeichnungen "
        "und Erfolge.",
        "ゲームのサーバーに送信されるもの：ゲームのバージョン付きのプレイ統計、ログインに使うこの端末の"
        "ID、ランキングの名前、リプレイ付きの高度記録、実績。",
        "发送到游戏服务器的内容：附带游戏版本的游戏统计、用于登录的本设备标识、你的排行榜名称、附带回放的"
        "高度记录，以及成就。",
        "Envoyé au serveur du jeu : statistiques de jeu avec la version du jeu, l'identifiant de "
        "cet appareil comme connexion, ton nom au classement, records de hauteur avec leurs "
        "enregistrements et succès.",
        "Sendes til spillets server: spillstatistikk med spillversjonen, denne enhetens ID som "
        "innlogging, navnet ditt på listen, høyderekorder med opptakene deres og prestasjoner.",
        "Oyunun sunucusuna gönderilir: oyun sürümüyle oyun istatistikleri, giriş için bu cihazın "
        "kimliği, sıralamadaki adın, kayıtlarıyla yükseklik rekorları ve başarımlar.",
        "Dikirim ke server game: statistik permainan beserta versi game, ID perangkat ini sebagai "
        "login, namamu di papan peringkat, rekor ketinggian beserta rekamannya, dan pencapaian.",
        "Na serwer gry trafiają: statystyki gry z wersją gry, identyfikator tego urządzenia jako "
        "login, twoja nazwa w rankingu, rekordy wysokości z ich nagraniami i osiągnięcia.",
        "Inviati al server del gioco: statistiche di gioco con la versione del gioco, "
        "l'identificativo di questo dispositivo come accesso, il tuo nome in classifica, i record "
        "di altezza con le loro registrazioni e gli obiettivi.",
        "Na server hry se odesílají: statistiky hraní s verzí hry, identifikátor tohoto zařízení "
        "jako přihlášení, tvé jméno v žebříčku, výškové rekordy s jejich záznamy a úspěchy.",
        "Na strežnik igre se pošiljajo: statistika igranja z različico igre, oznaka te naprave kot "
        "prijava, tvoje ime na lestvici, višinski rekordi z njihovimi posnetki in dosežki.",
        "Na server hry sa odosielajú: štatistiky hrania s verziou hry, identifikátor tohto "
        "zariadenia ako prihlásenie, tvoje meno v rebríčku, výškové rekordy s ich záznamami a "
        "úspechy.",
        "게임 서버로 보내는 정보: 게임 버전이 포함된 플레이 통계, 로그인에 쓰는 이 기기의 ID, 순위표 이름, "
        "리플레이가 포함된 높이 기록, 업적."],
    "delete": ["ВИДАЛИТИ МОЇ ДАНІ", "УДАЛИТЬ МОИ ДАННЫЕ", "DELETE MY DATA", "BORRAR MIS DATOS",
               "EXCLUIR MEUS DADOS", "حذف بياناتي", "MEINE DATEN LÖSCHEN", "データを削除",
               "删除我的数据", "SUPPRIMER MES DONNÉES", "SLETT DATAENE MINE", "VERİLERİMİ SİL",
               "HAPUS DATAKU", "USUŃ MOJE DANE", "ELIMINA I MIEI DATI", "SMAZAT MOJE DATA",
               "IZBRIŠI MOJE PODATKE", "ODSTRÁNIŤ MOJE ÚDAJE", "내 데이터 삭제"],
    "ask": [
        "Видалити твій акаунт і все, що сервер гри зберігає про тебе? Це не можна скасувати. "
        "Прогрес на цьому пристрої залишиться.",
        "Удалить твой аккаунт и всё, что сервер игры хранит о тебе? Это нельзя отменить. "
        "Прогресс на этом устройстве останется.",
        "Delete your account and everything the game's server keeps of you? This cannot be "
        "undone. Your progress on this device stays.",
        "¿Borrar tu cuenta y todo lo que el servidor del juego guarda de ti? No se puede deshacer. "
        "Tu progreso en este dispositivo se conserva.",
        "Excluir sua conta e tudo o que o servidor do jogo guarda sobre você? Isso não pode ser "
        "desfeito. Seu progresso neste dispositivo continua.",
        "هل تريد حذف حسابك وكل ما يحتفظ به خادم اللعبة عنك؟ لا يمكن التراجع عن ذلك. يبقى تقدمك "
        "على هذا الجهاز.",
        "Dein Konto und alles, was der Server des Spiels über dich speichert, löschen? Das lässt "
        "sich nicht rückgängig machen. Dein Fortschritt auf diesem Gerät bleibt.",
        "アカウントと、ゲームのサーバーに保存されているあなたのデータをすべて削除しますか？元に戻せません。"
        "この端末の進行状況は残ります。",
        "删除你的账户以及游戏服务器保存的所有关于你的数据？此操作无法撤销。你在本设备上的进度会保留。",
        "Supprimer ton compte et tout ce que le serveur du jeu garde de toi ? C'est définitif. "
        "Ta progression sur cet appareil reste.",
        "Slette kontoen din og alt spillets server lagrer om deg? Dette kan ikke angres. "
        "Fremgangen din på denne enheten blir værende.",
        "Hesabın ve oyunun sunucusunun senin hakkında tuttuğu her şey silinsin mi? Bu geri "
        "alınamaz. Bu cihazdaki ilerlemen kalır.",
        "Hapus akunmu dan semua yang disimpan server game tentangmu? Ini tidak bisa dibatalkan. "
        "Kemajuanmu di perangkat ini tetap ada.",
        "Usunąć twoje konto i wszystko, co serwer gry o tobie przechowuje? Tego nie można cofnąć. "
        "Postęp na tym urządzeniu zostaje.",
        "Eliminare il tuo account e tutto ciò che il server del gioco conserva di te? Non si può "
        "annullare. I tuoi progressi su questo dispositivo restano.",
        "Smazat tvůj účet a vše, co o tobě server hry uchovává? Nelze to vrátit. Postup na tomto "
        "zařízení zůstane.",
        "Izbrišem tvoj račun in vse, kar strežnik igre hrani o tebi? Tega ni mogoče razveljaviti. "
        "Napredek na tej napravi ostane.",
        "Odstrániť tvoj účet a všetko, čo o tebe server hry uchováva? Nedá sa to vrátiť. Postup "
        "na tomto zariadení zostane.",
        "계정과 게임 서버에 저장된 내 모든 정보를 삭제할까요? 되돌릴 수 없습니다. 이 기기의 진행 상황은 그대로 "
        "남습니다."],
    "yes": ["ВИДАЛИТИ", "УДАЛИТЬ", "DELETE", "BORRAR", "EXCLUIR", "حذف", "LÖSCHEN", "削除", "删除",
            "SUPPRIMER", "SLETT", "SİL", "HAPUS", "USUŃ", "ELIMINA", "SMAZAT", "IZBRIŠI",
            "ODSTRÁNIŤ", "삭제"],
    "no": ["СКАСУВАТИ", "ОТМЕНА", "CANCEL", "CANCELAR", "CANCELAR", "إلغاء", "ABBRECHEN",
           "キャンセル", "取消", "ANNULER", "AVBRYT", "İPTAL", "BATAL", "ANULUJ", "ANNULLA", "ZRUŠIT",
           "PREKLIČI", "ZRUŠIŤ", "취소"],
    "deleting": ["Видалення…", "Удаление…", "Deleting…", "Borrando…", "Excluindo…", "جارٍ الحذف…",
                 "Wird gelöscht…", "削除しています…", "正在删除…", "Suppression…", "Sletter…",
                 "Siliniyor…", "Menghapus…", "Usuwanie…", "Eliminazione…", "Mazání…", "Brisanje…",
                 "Odstraňovanie…", "삭제하는 중…"],
    "waiting": ["Завершиться, коли сервер буде доступний.", "Завершится, когда сервер станет доступен.",
                "Will finish when the server can be reached.",
                "Terminará cuando se pueda conectar con el servidor.",
                "Será concluído quando o servidor estiver acessível.", "سيكتمل عند الاتصال بالخادم.",
                "Wird abgeschlossen, sobald der Server erreichbar ist.",
                "サーバーに接続できたときに完了します。", "将在可以连接服务器时完成。",
                "Se terminera dès que le serveur sera joignable.", "Fullføres når serveren kan nås.",
                "Sunucuya ulaşılabildiğinde tamamlanacak.", "Akan selesai saat server dapat dijangkau.",
                "Zakończy się, gdy serwer będzie osiągalny.",
                "Terminerà quando il server sarà raggiungibile.", "Dokončí se, až bude server dostupný.",
                "Končano bo, ko bo strežnik dosegljiv.", "Dokončí sa, keď bude server dostupný.",
                "서버에 연결되면 완료됩니다."],
    "done": ["Готово: твої дані видалено.", "Готово: твои данные удалены.",
             "Done: your data is deleted.", "Hecho: tus datos se han borrado.",
             "Pronto: seus dados foram excluídos.", "تم: حُذفت بياناتك.",
             "Fertig: Deine Daten sind gelöscht.", "完了：データは削除されました。", "完成：你的数据已删除。",
             "C'est fait : tes données sont supprimées.", "Ferdig: dataene dine er slettet.",
             "Tamam: verilerin silindi.", "Selesai: datamu sudah dihapus.",
             "Gotowe: twoje dane zostały usunięte.", "Fatto: i tuoi dati sono stati eliminati.",
             "Hotovo: tvá data jsou smazána.", "Končano: tvoji podatki so izbrisani.",
             "Hotovo: tvoje údaje sú odstránené.", "완료: 데이터가 삭제되었습니다."],
    "failed": ["Не вдалося видалити. Спробуй пізніше.", "Не удалось удалить. Попробуй позже.",
               "Could not delete. Try again later.", "No se pudo borrar. Inténtalo más tarde.",
               "Não foi possível excluir. Tente mais tarde.", "تعذّر الحذف. حاول لاحقًا.",
               "Löschen fehlgeschlagen. Versuch es später noch einmal.",
               "削除できませんでした。後でもう一度お試しください。", "无法删除。请稍后再试。",
               "Suppression impossible. Réessaie plus tard.", "Kunne ikke slette. Prøv igjen senere.",
               "Silinemedi. Daha sonra tekrar dene.", "Gagal menghapus. Coba lagi nanti.",
               "Nie udało się usunąć. Spróbuj później.", "Impossibile eliminare. Riprova più tardi.",
               "Smazání se nezdařilo. Zkus to později.", "Brisanje ni uspelo. Poskusi znova pozneje.",
               "Odstránenie zlyhalo. Skús to neskôr.", "삭제하지 못했습니다. 나중에 다시 시도하세요."],

    "notice": ["ТВОЇ ДАНІ", "ТВОИ ДАННЫЕ", "YOUR DATA", "TUS DATOS", "SEUS DADOS", "بياناتك",
               "DEINE DATEN", "あなたのデータ", "你的数据", "TES DONNÉES", "DINE DATA", "VERİLERİN",
               "DATAMU", "TWOJE DANE", "I TUOI DATI", "TVÁ DATA", "TVOJI PODATKI", "TVOJE ÚDAJE",
               "내 데이터"],
    "choices": [
        "Статистику можна будь-коли вимкнути, а дані видалити в налаштуваннях, у розділі "
        "«Акаунт і приватність».",
        "Статистику можно в любой момент отключить, а данные удалить в настройках, в разделе "
        "«Аккаунт и приватность».",
        "You can turn statistics off and delete your data at any time in the settings, under "
        "Account & privacy.",
        "Puedes desactivar las estadísticas y borrar tus datos cuando quieras en los ajustes, en "
        "Cuenta y privacidad.",
        "Você pode desativar as estatísticas e excluir seus dados a qualquer momento nas "
        "configurações, em Conta e privacidade.",
        "يمكنك إيقاف الإحصاءات وحذف بياناتك في أي وقت من الإعدادات، ضمن الحساب والخصوصية.",
        "Statistiken kannst du jederzeit in den Einstellungen unter „Konto & Datenschutz“ "
        "abschalten und deine Daten löschen.",
        "統計の送信はいつでも設定の「アカウントとプライバシー」でオフにでき、データも削除できます。",
        "你可以随时在设置的“账户与隐私”中关闭统计并删除你的数据。",
        "Tu peux à tout moment désactiver les statistiques et supprimer tes données dans les "
        "paramètres, sous Compte et vie privée.",
        "Du kan når som helst slå av statistikk og slette dataene dine i innstillingene, under "
        "Konto og personvern.",
        "İstatistikleri istediğin zaman kapatabilir ve verilerini ayarlarda, Hesap ve gizlilik "
        "bölümünde silebilirsin.",
        "Kamu bisa mematikan statistik dan menghapus datamu kapan saja di pengaturan, pada Akun "
        "& privasi.",
        "W każdej chwili możesz wyłączyć statystyki i usunąć swoje dane w ustawieniach, w sekcji "
        "Konto i prywatność.",
        "Puoi disattivare le statistiche ed eliminare i tuoi dati in qualsiasi momento nelle "
        "impostazioni, in Account e privacy.",
        "Statistiky můžeš kdykoli vypnout a data smazat v nastavení, v části Účet a soukromí.",
        "Statistiko lahko kadar koli izklopiš in podatke izbrišeš v nastavitvah, pod Račun in "
        "zasebnost.",
        "Štatistiky môžeš kedykoľvek vypnúť a údaje odstrániť v nastaveniach, v časti Účet a "
        "súkromie.",
        "설정의 계정 및 개인정보에서 언제든지 통계를 끄고 데이터를 삭제할 수 있습니다."],
    "ok": ["ДОБРЕ", "ХОРОШО", "OK", "DE ACUERDO", "ENTENDI", "حسنًا", "ALLES KLAR", "わかりました",
           "好的", "D'ACCORD", "SKJØNNER", "TAMAM", "BAIK", "ROZUMIEM", "VA BENE", "ROZUMÍM",
           "V REDU", "ROZUMIEM", "확인"],

}

INK = "#2e2240"
SHADOW = [0.18, 0.13, 0.25, 0.5]
# The least letter size a player reads: 12 CSS px on a phone 390 CSS px high (1080 units).
READABLE = 34
PANEL_SIZE = (900, 1000)
PANEL_Y = -40


def rect(pos, size, **more):
    r = {"$type": "UiRect", "anchoredPosition": list(pos), "sizeDelta": list(size)}
    r.update(more)
    return r


def text(words, size, color=INK, align="MiddleCenter", bold=True, wrap=False):
    t = {"$type": "Text", "text": words, "fontSize": size, "bold": bold, "color": color,
         "alignment": align, "wrap": wrap}
    if size >= READABLE:
        t["minFontSize"] = READABLE  # best fit never shrinks the words below what a player reads
    return t


def localization(key):
    table = WORDS[key]
    assert len(table) == len(LANGS), key
    return dict({"$type": "Localization"}, **dict(zip(LANGS, table)))


def label(name, key, pos, size, font, color=INK, align="MiddleCenter", bold=True, wrap=False):
    return {"name": name, "components": [rect(pos, size),
                                         text(WORDS[key][2], font, color, align, bold, wrap),
                                         localization(key)]}


def shade():
    return {"name": "Shade", "components": [
        {"$type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        {"$type": "Image", "sprite": "sprites/ui/ui_dim", "bleed": True}, {"$type": "Blocker"}]}


def title(key, y):
    """A white title over its shadow, on the panel's ribbon."""
    return [
        {"name": "TitleShadow", "components": [
            rect((3, y - 4), (560, 76)), dict(text(WORDS[key][2], 50, SHADOW), bestFit=True),
            {"$type": "TextShadow", "source": "Panel/Title"}]},
        dict(label("Title", key, (0, y), (560, 76), 50, "#ffffff")),
    ]


def close_button(y):
    return {"name": "Close", "components": [
        rect((395, y), (96, 96)), {"$type": "Image", "sprite": "sprites/ui/button_close"},
        {"$type": "Button", "onClick": {"object": ".", "component": "ActiveSwitch",
                                        "operation": "Hide"}},
        # A back press goes back to the settings too.
        {"$type": "BackClick"}]}


def switch(name, y, operation):
    return {"name": name, "components": [
        rect((300, y), (140, 72)), {"$type": "Image", "sprite": "sprites/ui/menu/switch_on"},
        {"$type": "Toggle", "image": "Panel/" + name, "onSprite": "sprites/ui/menu/switch_on",
         "offSprite": "sprites/ui/menu/switch_off",
         "onValueChanged": {"object": ".", "component": "PrivacyWindow",
                            "operation": operation}},
        {"$type": "DefaultFocus"}]}


def row_button(name, key, pos, sprite, component, operation, target="."):
    """The row-wide button with KEY's words, calling OPERATION of COMPONENT on TARGET."""
    words = WORDS[key]
    return {"template": "menu/RowButton", "name": name, "overrides": {
        "": {"UiRect": {"anchoredPosition": list(pos)}, "Image": {"sprite": sprite},
             "Button": {"onClick": {"object": target, "component": component,
                                    "operation": operation}}},
        "Label": {"Text": {"text": words[2]}, "Localization": dict(zip(LANGS, words))}}}


def row_button_template():
    return {
        "comment": "A button as wide as a window's row, with one line of words on it; who uses "
        "it sets its words, picture and press. Written by tools/content/privacy_windows.py.",
        "name": "RowButton",
        "components": [rect((0, 0), (620, 116)),
                       {"$type": "Image", "sprite": "sprites/ui/menu/button_row_blue"},
                       {"$type": "Button"}],
        "children": [
            {"name": "LabelShadow", "components": [
                rect((3, -1), (560, 80)), text("-", 38, SHADOW),
                {"$type": "TextShadow", "source": "Label"}]},
            {"name": "Label", "components": [
                rect((0, 4), (560, 80)),
                dict(text("-", 38, "#ffffff"), bestFit=True),
                dict({"$type": "Localization"}, **{lang: "" for lang in LANGS})]},
        ],
    }


def what_is_sent():
    return dict({
        "comment": "What the game sends to its server, in words for a player; the privacy window "
        "and the first-start notice show it. Written by tools/content/privacy_windows.py."},
        **label("WhatIsSent", "sent", (0, 0), (820, 240), READABLE, INK, "MiddleCenter",
                bold=False, wrap=True))


# --- The rows, top to bottom: each (height, make(y) -> [objects]). ---

def statistics_row(y):
    return [label("StatisticsCaption", "statistics", (-95, y), (570, 64), 36, INK, "MiddleLeft"),
            switch("Statistics", y, "OnStatistics")]


def sent_row(y):
    return [{"template": "windows/WhatIsSent", "name": "WhatIsSent",
             "overrides": {"": {"UiRect": {"anchoredPosition": [0, y]}}}}]


# A profile that moves between devices: both rows open the transfer window
# (tools/content/transfer_windows.py writes it), a child of this one named "Transfer".
WORDS["save_to_account"] = [
    "ЗБЕРЕГТИ В АКАУНТІ", "СОХРАНИТЬ В АККАУНТЕ", "SAVE TO MY ACCOUNT", "GUARDAR EN MI CUENTA",
    "SALVAR NA MINHA CONTA", "حفظ في حسابي", "IN MEINEM KONTO SICHERN", "アカウントに保存",
    "保存到我的账户", "SAUVER SUR MON COMPTE", "LAGRE PÅ KONTOEN MIN", "HESABIMA KAYDET",
    "SIMPAN KE AKUN SAYA", "ZAPISZ NA MOIM KONCIE", "SALVA NEL MIO ACCOUNT", "ULOŽIT DO MÉHO ÚČTU",
    "SHRANI V MOJ RAČUN", "ULOŽIŤ DO MÔJHO ÚČTU", "내 계정에 저장"]
WORDS["enter_code"] = [
    "ВВЕСТИ КОД", "ВВЕСТИ КОД", "ENTER A CODE", "INTRODUCIR UN CÓDIGO", "INSERIR UM CÓDIGO",
    "إدخال رمز", "CODE EINGEBEN", "コードを入力", "输入代码", "SAISIR UN CODE", "SKRIV INN EN KODE",
    "KOD GİR", "MASUKKAN KODE", "WPISZ KOD", "INSERISCI UN CODICE", "ZADAT KÓD", "VNESI KODO",
    "ZADAŤ KÓD", "코드 입력"]


def save_to_account_row(y):
    return [row_button("SaveToAccount", "save_to_account", (0, y), "sprites/ui/menu/button_row_blue",
                       "TransferWindow", "OpenSave", "Transfer")]


def enter_code_row(y):
    return [row_button("EnterCode", "enter_code", (0, y), "sprites/ui/menu/button_row_blue",
                       "TransferWindow", "OpenEnter", "Transfer")]



STATUS_WORDS = ["deleting", "waiting", "done", "failed"]
STATUS_SIZE = (820, 90)


def delete_row(y):
    """DELETE MY DATA, and under it where the deletion stands (the words of each state wait
    hidden beside it, for the code to show)."""
    button_y = y + 50
    status_y = y - 60
    held = []
    for key in STATUS_WORDS:
        o = label(key.capitalize() + "Words", key, (0, status_y), STATUS_SIZE, READABLE, INK,
                  bold=False, wrap=True)
        held.append(dict({"name": o["name"], "active": False}, components=o["components"]))
    status = {"name": "DeletionStatus", "components": [
        rect((0, status_y), STATUS_SIZE), dict(text("", READABLE, INK, bold=False, wrap=True),
                                              bestFit=True)]}
    return [row_button("DeleteData", "delete", (0, button_y), "sprites/ui/menu/button_row_red",
                       "PrivacyWindow", "OnDeleteData"), status] + held


ROWS = [(90, statistics_row), (235, sent_row), (215, delete_row), (120, save_to_account_row),
        (120, enter_code_row)]
FIRST_ROW_TOP = 350  # under the title ribbon, in the panel's units from its middle


def confirm_window():
    """The question before the deletion, over the window: DELETE or CANCEL (a back press)."""
    cancel = row_button("Cancel", "no", (0, -220), "sprites/ui/menu/button_row_blue",
                        "PrivacyWindow", "OnCancelDelete")
    cancel["components"] = [{"$type": "BackClick"}, {"$type": "DefaultFocus"}]
    panel = {"name": "Panel", "components": [rect((0, 0), (900, 700)),
                                             {"$type": "Image", "sprite": "sprites/ui/panel_plain"}],
             "children": [
                 label("Question", "ask", (0, 140), (800, 300), READABLE, INK, bold=False,
                       wrap=True),
                 row_button("Delete", "yes", (0, -90), "sprites/ui/menu/button_row_red",
                            "PrivacyWindow", "OnConfirmDelete"),
                 cancel]}
    return {"name": "Confirm", "active": False,
            "components": [{"$type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1],
                            "sizeDelta": [0, 0]}],
            "children": [shade(), panel]}


def privacy_window():
    children = title("title", 437) + [close_button(416)]
    top = FIRST_ROW_TOP
    for height, make in ROWS:
        children += make(top - height / 2)
        top -= height
    assert top > -PANEL_SIZE[1] / 2, "the rows overflow the panel"
    panel = {"name": "Panel", "components": [rect((0, PANEL_Y), PANEL_SIZE),
                                             {"$type": "Image", "sprite": "sprites/ui/panel_result"}],
             "children": children}
    return {
        "comment": "The account and privacy window, opened from the settings window: whether "
        "statistics of play are sent, what the game sends, and the deletion of the player's "
        "data on the server (asked first, then followed until it is done). Its close control "
        "and a back press go back to the settings. Written by tools/content/privacy_windows.py.",
        "name": "Privacy",
        "active": False,
        "components": [
            {"$type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            {"$type": "ActiveSwitch"},
            {"$type": "PrivacyWindow", "statistics": "Panel/Statistics",
             "confirm": "Confirm", "status": "Panel/DeletionStatus",
             "deletingWords": "Panel/DeletingWords", "waitingWords": "Panel/WaitingWords",
             "doneWords": "Panel/DoneWords", "failedWords": "Panel/FailedWords"}],
        "children": [shade(), panel, confirm_window(),
                     {"template": "windows/TransferWindow", "name": "Transfer"}],
    }


def privacy_notice():
    """The first-start notice: what is sent and where, and where to change it."""
    more = label("Choices", "choices", (0, -40), (860, 130), READABLE, INK, bold=False, wrap=True)
    panel = {"name": "Panel", "components": [rect((0, -20), (1000, 880)),
                                             {"$type": "Image", "sprite": "sprites/ui/panel_result"}],
             "children": title("notice", 384) + [
                 {"template": "windows/WhatIsSent", "name": "WhatIsSent",
                  "overrides": {"": {"UiRect": {"anchoredPosition": [0, 180],
                                                "sizeDelta": [860, 240]}}}},
                 more,
                 row_button("Ok", "ok", (0, -205), "sprites/ui/menu/button_row_green",
                            "PrivacyNotice", "OnOk"),
                 row_button("Privacy", "title", (0, -340), "sprites/ui/menu/button_row_blue",
                            "PrivacyNotice", "OnPrivacy")]}
    panel["children"][-2]["components"] = [{"$type": "DefaultFocus"}]
    return {
        "comment": "The notice of what the game sends, shown in the menu until the player "
        "dismisses it once (OK, or the button to the account and privacy window). Written by "
        "tools/content/privacy_windows.py.",
        "name": "PrivacyNotice",
        "active": False,
        "components": [
            {"$type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            {"$type": "PrivacyNotice"}],
        "children": [shade(), panel],
    }


OUTPUTS = {
    "menu/RowButton.json": row_button_template,
    "windows/WhatIsSent.json": what_is_sent,
    "windows/PrivacyWindow.json": privacy_window,
    "windows/PrivacyNotice.json": privacy_notice,
}


formatted = generated.formatted


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--settings-button", action="store_true",
                        help="print the settings window's button to this window as JSON")
    args = parser.parse_args()
    if args.settings_button:
        print(json.dumps(row_button("PrivacyButton", "title", (0, -335),
                                    "sprites/ui/menu/button_row_blue", "PrivacyWindow", "Open",
                                    "Privacy"), ensure_ascii=False))
        return 0
    return generated.write_or_check(OUTPUTS, "privacy_windows.py", args.check)


if __name__ == "__main__":
    sys.exit(main())
